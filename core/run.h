#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"
#include "failure.h"
#include "input.h"
#include "output.h"
#include "replaced_file.h"

namespace cdf {

// A field text of a record is written with a copy of a fixed size, which
// may read on into the bytes behind it.
static_assert(Input::slack >= Line::field_copy);

// The version of the DOS tools whose files the tools write, which their
// banners name.
inline constexpr std::string_view version = "2.0";
inline constexpr std::string_view year = "2002";

// Whether a comma follows the tool's name in a banner.
enum class NameComma { follows, none };

// "\n*** This is NAME, Version 2.0, Copyright (c) 2002", without a line end.
std::string banner(std::string_view name, NameComma comma);

// Where a run writes and how it reads; tests and fuzzers set their own.
struct RunOptions {
    int out_fd = 1;
    int err_fd = 2;
    std::size_t block_size = Input::default_block_size;
    const Kernel* kernel = &best_kernel();
};

// How a tool words its failures when not as the DOS tools did: the message
// of a failure, and the one for running out of memory, which must be ready
// before memory runs out. Its messages end lines as the platform does.
struct Wording {
    std::string (*failure)(const Failure& failure);
    std::string_view out_of_memory;
};

// What --help, --version and --fields tell of a tool.
struct About {
    std::string_view name;
    std::string_view help;
    // The arguments of an example run on the shipped example export, from
    // its file name on; --help shows it where the tools are installed.
    std::string_view example;
    // How the tool reads its records, and where in a record field 1 starts.
    Reading reading;
    std::size_t field_start;
    // Whether the tool writes the files of a DOS tool of the same name,
    // which --version names.
    bool writes_dos_files = true;
};

// One run of a tool: its output streams, its input and its record counter.
class Run {
public:
    // `record_number_line` is the last line of the tool's fatal field
    // diagnostic, which differs by tool, with %i for the record number.
    explicit Run(std::string_view record_number_line, const RunOptions& options = {},
        const Wording* wording = nullptr);

    // Writes to standard error; a failure there is not reported, since
    // there is nowhere left to report it.
    void note(std::string_view text);
    // Writes the header to standard error and opens the input, then the
    // output file where there is one; throws Failure when either can't be
    // opened, or when the output is the input file itself. When standard error is the input file itself,
    // it writes nothing, not even the header, and throws a Failure without
    // a message: any message would change the input.
    Input& open(const std::string& name, std::string_view header);
    // Has the output replace the file `name` (see ReplacedFile) instead of
    // going to standard output, from when open() has opened the input; a
    // null name, or "-", leaves it on standard output.
    void output_to(const char* name);
    // Runs `body` and gives the exit status: body's own, or 1 after a
    // failure, whose message is the last thing written to standard error.
    // Standard output is flushed and closed on every path.
    int execute(const std::function<int()>& body);

    // Answers --help, --version or --fields, which speak to a person: their
    // lines end as the platform's text lines do. Gives the exit status.
    int answer(const Command& command, const About& about);

    Output out;

private:
    void list_fields(const std::string& name, const About& about);

    Output err_;
    int out_fd_;
    int err_fd_;
    std::string_view record_number_line_;
    const Wording* wording_;
    std::size_t block_size_;
    const Kernel* kernel_;
    std::optional<Input> input_;
    std::string output_name_;
    std::optional<ReplacedFile> replaced_;
};

// Runs a tool's `body` in a Run, with the standard streams reserved first
// (see reserve_standard_streams), and gives the exit status. Running out of
// memory anywhere is a failure like any other.
int run_tool(std::string_view record_number_line, const RunOptions& options,
    const std::function<int(Run&)>& body, const Wording* wording = nullptr);

} // namespace cdf
