// Runs a whole tool in-process: its arguments and its input both come from
// the fuzz data. The arguments are the lines before the first NUL byte; the
// rest is the input file, named behind the leading lines that look like
// options (such as -d or --fields). Output goes to /dev/null, the file of
// -o too; the tool must end with status 0 or 1 and never crash.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memory_file.h"
#include TOOL_HEADER

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    std::size_t argument_size = nul != nullptr ? static_cast<std::size_t>(nul - data) : size;
    std::size_t input_start = nul != nullptr ? argument_size + 1 : size;
    MemoryFile input(data + input_start, size - input_start);

    std::vector<std::string> arguments{"tool"};
    std::string_view text(reinterpret_cast<const char*>(data), argument_size);
    bool named = false;
    // The file that -o writes is always /dev/null, which is written as it
    // is: a run must make no file of the fuzzer's choosing.
    bool output_value = false;
    while (!text.empty() && arguments.size() < 32) {
        std::size_t end = text.find('\n');
        std::string_view argument = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (output_value) {
            arguments.emplace_back("/dev/null");
            output_value = false;
            continue;
        }
        // A lone "-" would read the fuzzer's own standard input.
        if (!named && (argument.size() < 2 || argument.front() != '-')) {
            arguments.push_back(input.path());
            named = true;
        }
        if (argument.starts_with("--output=")) {
            arguments.emplace_back("--output=/dev/null");
        } else if (argument != "-") {
            arguments.emplace_back(argument);
            output_value = argument == "-o" || argument == "--output";
        }
    }
    if (output_value)
        arguments.emplace_back("/dev/null");
    if (!named)
        arguments.push_back(input.path());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    static const int err_fd = ::open("/dev/null", O_WRONLY);
    cdf::RunOptions options{::open("/dev/null", O_WRONLY), err_fd, 1 + size % 2048};
    int status = TOOL_MAIN(static_cast<int>(arguments.size()), argv.data(), options);
    if (status != 0 && status != 1)
        std::abort();
    return 0;
}
