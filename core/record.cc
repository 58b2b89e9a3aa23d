#include "record.h"

#include <algorithm>

namespace cdf {

void Record::missing(
    const char* data, std::uint32_t begin, std::uint32_t end, std::int64_t number, FieldNumber n)
{
    throw MissingField{n, {data + begin, end - begin}, number};
}

void find_separators(std::string_view text, std::uint64_t* separator_starts)
{
    std::fill_n(separator_starts, text.size() / 64 + 1, 0);
    for (std::size_t i = 0; i + separator.size() <= text.size(); ++i)
        if (text.substr(i, separator.size()) == separator)
            separator_starts[i / 64] |= std::uint64_t{1} << (i % 64);
}

Record record_of_text(
    std::string_view text, std::vector<std::uint64_t>& separator_starts, std::int64_t number)
{
    separator_starts.resize(text.size() / 64 + 1);
    find_separators(text, separator_starts.data());
    return {text.data(), 0, static_cast<std::uint32_t>(text.size()), separator_starts.data(), number};
}

std::string_view cdf_field(std::string_view text, FieldNumber n)
{
    std::vector<std::uint64_t> separator_starts;
    return record_of_text(text, separator_starts, 0).field(n);
}

} // namespace cdf
