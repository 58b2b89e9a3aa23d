#pragma once

#include <optional>
#include <vector>

namespace cdf {

// What a command line asks of a tool.
enum class Request {
    convert, // convert the input that the first operand names
    help, // a lone --help or -h
    version, // a lone --version
    list_fields, // --fields INPUT
};

struct Command {
    Request request = Request::convert;
    bool data_lines = false; // -d, --data-lines
    const char* output = nullptr; // -o FILE, --output FILE, the file that the output replaces
    // The arguments behind the options: the input name and the tool's own
    // arguments; with --fields, its input name alone.
    std::vector<const char*> operands;
};

// Reads a tool's command line: the options come first, "--" ends them, and
// a lone "-" is an operand (standard input); --help, -h, --version and
// --fields INPUT stand alone. -o takes its FILE as the next argument,
// --output also behind an equals sign. Gives nothing for an unknown option, an
// option where it can't stand, or no command line at all (argc 0), which
// the tool answers with its usage text.
std::optional<Command> parse_command(int argc, char* argv[]);

} // namespace cdf
