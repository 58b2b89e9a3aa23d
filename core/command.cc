/*
 * Recognises the requests that stand alone by argument count and first word, then reads options
 * from the left until an operand or "--" and hands over the rest. Operands and the output name
 * point into argv, which must outlive the Command.
 */
#include "command.h"

#include <string_view>

namespace cdf {

std::optional<Command> parse_command(int argc, char* argv[])
{
    if (argc < 1)
        return std::nullopt;
    Command command;
    std::string_view first = argc > 1 ? argv[1] : "";
    if (argc == 2 && (first == "--help" || first == "-h")) {
        command.request = Request::help;
        return command;
    }
    if (argc == 2 && first == "--version") {
        command.request = Request::version;
        return command;
    }
    // --fields stands alone with its input name.
    if (argc == 3 && first == "--fields") {
        command.request = Request::list_fields;
        command.operands.push_back(argv[2]);
        return command;
    }
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        // A lone "-" and an empty argument are too short for an option and count as the first
        // operand.
        if (option.size() < 2 || option.front() != '-')
            break;
        // -o with nothing behind it falls through to the refusal; a repeated -o keeps the last
        // name.
        if (option == "-d" || option == "--data-lines")
            command.data_lines = true;
        else if ((option == "-o" || option == "--output") && i + 1 < argc)
            command.output = argv[++i];
        else if (option.starts_with("--output="))
            command.output = argv[i] + std::string_view("--output=").size();
        else
            return std::nullopt;
    }
    command.operands.assign(argv + i, argv + argc);
    return command;
}

} // namespace cdf
