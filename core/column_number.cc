/*
 * Turns command-line text into a 16-bit field number in one pass that stops at the first character
 * that doesn't fit.
 */
#include "column_number.h"

namespace cdf {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

FieldNumber column_number(const char* argument)
{
    const char* p = argument;
    while (is_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + static_cast<std::uint32_t>(*p - '0');
    // Unsigned negation wraps, so -65535 becomes 4294901761, whose low 16 bits are 1.
    if (negative)
        value = 0u - value;
    return static_cast<FieldNumber>(static_cast<std::uint16_t>(value));
}

} // namespace cdf
