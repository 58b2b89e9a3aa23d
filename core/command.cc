#include "command.h"

#include <string_view>

namespace cdf {

std::optional<Command> parse_command(int argc, char* argv[])
{
    Command command;
    if (argc == 2 && argv[1] == std::string_view("--help")) {
        command.request = Request::help;
        return command;
    }
    if (argc == 2 && argv[1] == std::string_view("--version")) {
        command.request = Request::version;
        return command;
    }
    int i = 1;
    for (; i < argc; ++i) {
        std::string_view option = argv[i];
        if (option == "--") {
            ++i;
            break;
        }
        if (option.size() < 2 || option.front() != '-')
            break;
        if (option == "-d" || option == "--data-lines") {
            command.data_lines = true;
        } else if (option == "--fields" && i + 1 < argc && command.request == Request::convert) {
            command.request = Request::list_fields;
            command.operands.push_back(argv[++i]);
        } else {
            return std::nullopt;
        }
    }
    if (command.request == Request::list_fields)
        return i == argc ? std::optional(command) : std::nullopt;
    command.operands.assign(argv + i, argv + argc);
    return command;
}

} // namespace cdf
