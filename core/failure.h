#pragma once

#include <string>

namespace cdf {

// Ends a run with exit status 1; `message` is written to standard error.
struct Failure {
    std::string message;
};

} // namespace cdf
