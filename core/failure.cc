#include "failure.h"

namespace cdf {

std::string file_failure(const char* what, const std::string& name)
{
    return "\n\a" + std::string(what) + " \"" + name + "\"!\nAbnormal program termination.\n\n";
}

}  // namespace cdf
