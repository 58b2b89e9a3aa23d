// Takes fields with arbitrary numbers out of arbitrary record texts and
// checks that each result is the text between the right separators.

#include <cstdlib>
#include <string_view>

#include "field.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    auto n = static_cast<cdf::FieldNumber>(data[0] | data[1] << 8);
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
        std::string_view field = cdf::cdf_field(text, n);
        if (n <= 0) {
            if (!field.empty())
                std::abort();
            return 0;
        }
        std::size_t start = static_cast<std::size_t>(field.data() - text.data());
        bool starts_a_field = start == 0 || (start >= 3 && text.substr(start - 3, 3) == cdf::separator);
        if (!starts_a_field || field.find(cdf::separator) != std::string_view::npos
            || text.substr(start + field.size(), 3) != cdf::separator)
            std::abort();
    } catch (const cdf::MissingField& missing) {
        if (n <= 0 || missing.number != n || missing.rest.find(cdf::separator) != std::string_view::npos
            || missing.rest.data() + missing.rest.size() != text.data() + text.size())
            std::abort();
    }
    return 0;
}
