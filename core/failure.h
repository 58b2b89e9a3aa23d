#pragma once

#include <string>

namespace cdf {

// What failed, for a tool that words its messages in a way of its own.
enum class Fault {
    other,
    open_input,
    open_output,
    read_input,
    output_is_input,
    error_is_input,
    write_output,
    no_data_line,
    temporary_file, // the copy of an input for its rewind
};

// Ends a run with exit status 1; `message` is written to standard error.
// `name` is the name of the file that the fault concerns, the input's or
// the output's, `error`
// the system's error number where the system reported the fault, else 0.
struct Failure {
    std::string message;
    Fault fault = Fault::other;
    std::string name = {};
    int error = 0;
};

} // namespace cdf
