#pragma once

#include <string>

namespace cdf {

// Ends a run with exit status 1; `message` is written to standard error.
struct Failure {
    std::string message;
};

// The message of a failure that concerns a named file, such as
// "Error opening input file".
std::string file_failure(const char* what, const std::string& name);

} // namespace cdf
