#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "input.h"
#include "output.h"

namespace cdf {

inline constexpr std::string_view version = "2.0";
inline constexpr std::string_view year = "2002";

// "\n*** This is NAME Version 2.0, Copyright (c) 2002", without a line end;
// `name` brings its comma where the tool writes one.
std::string banner(std::string_view name);

// Where a run writes and how it reads; tests and fuzzers set their own.
struct RunOptions {
    int out_fd = 1;
    int err_fd = 2;
    std::size_t block_size = Input::default_block_size;
};

// The last line of the fatal field diagnostic, which differs by tool: its
// label before the record number and what follows the number.
struct CountLine {
    std::string_view label;
    std::string_view end;
};

// One run of a tool: its output streams, its input and its record counter.
class Run {
public:
    explicit Run(CountLine count_line, const RunOptions& options = {});

    // Writes to standard error; a failure there is not reported, since
    // there is nowhere left to report it.
    void note(std::string_view text);
    // Opens the input; throws Failure when it can't be opened.
    Input& open(const std::string& name);
    // Runs `body` and gives the exit status: body's own, or 1 after a
    // failure, whose message is the last thing written to standard error.
    // Standard output is flushed and closed on every path.
    int execute(const std::function<int()>& body);

    // Reads the input to its end and calls `take` with each record's text,
    // numbering the records from 1 for the fatal diagnostic.
    template <class Take> void each_record(Input& input, bool keep_first, Take take)
    {
        records = 0;
        while (auto record = cdf_read_record(input, keep_first)) {
            ++records;
            take(*record);
        }
    }

    Output out;
    std::int64_t records = 0;

private:
    Output err_;
    CountLine count_line_;
    std::size_t block_size_;
    std::optional<Input> input_;
};

// Answers a command line that is a lone --help (with `help`) or --version
// (with "NAME 2.0") on standard output; gives false for any other.
bool answer_help_or_version(Run& run, int argc, char* argv[], std::string_view name, std::string_view help);

} // namespace cdf
