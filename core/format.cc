/*
 * Fills message patterns in one pass from left to right, each place taking the next value of the
 * list, and changes the case of ASCII letters byte by byte, whatever the locale.
 */
#include "format.h"

#include <cassert>

namespace cdf {

void FormatValue::append_to(std::string& out, [[maybe_unused]] char conversion) const
{
    assert(is_number_ == (conversion == 'i'));
    if (is_number_)
        out += std::to_string(number_);
    else
        out += text_;
}

std::string format_values(std::string_view pattern, std::initializer_list<FormatValue> values)
{
    std::string out;
    const FormatValue* next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // A percent sign that ends the pattern has no conversion behind it and goes out as it is.
        if (c != '%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        char conversion = pattern[++i];
        if (conversion == '%') {
            out += '%';
            continue;
        }
        assert(next != values.end());
        // Without asserts, a place that has no value left adds nothing.
        if (next != values.end())
            (next++)->append_to(out, conversion);
    }
    assert(next == values.end());
    return out;
}

std::string ascii_lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

std::string ascii_upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

} // namespace cdf
