#include "field.h"

namespace cdf {

std::string_view cdf_field(std::string_view text, FieldNumber n)
{
    if (n <= 0)
        return {};
    std::size_t start = 0;
    for (FieldNumber k = 1;; ++k) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            throw MissingField{n, text.substr(start)};
        if (k == n)
            return text.substr(start, end - start);
        start = end + separator.size();
    }
}

} // namespace cdf
