/*
 * Builds a message that sounds the bell, quotes the file name and announces the abnormal end.
 */
#include "failure.h"

namespace cdf {

std::string file_failure(const char* what, const std::string& name)
{
    std::string message = "\n\a";
    message.append(what).append(" \"").append(name).append("\"!\nAbnormal program termination.\n\n");
    return message;
}

} // namespace cdf
