// Takes fields with arbitrary numbers out of arbitrary record texts: every
// result must be the text between the right separators, and the one-scan
// Fields must give what cdf_field gives, field by field and failure by
// failure. The data: a count c, then c field numbers of two bytes, then the
// record text.

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "field.h"

namespace {

// The field, or nullopt with the rest of the text in `rest` when it is missing.
template <class Take> std::optional<std::string_view> take(Take take_field, std::string_view& rest)
{
    try {
        return take_field();
    } catch (const cdf::MissingField& missing) {
        rest = missing.rest;
        return std::nullopt;
    }
}

void check_field(std::string_view text, cdf::FieldNumber n, std::string_view field)
{
    if (n <= 0) {
        if (!field.empty())
            std::abort();
        return;
    }
    std::size_t start = static_cast<std::size_t>(field.data() - text.data());
    bool starts_a_field = start == 0 || (start >= 3 && text.substr(start - 3, 3) == cdf::separator);
    if (!starts_a_field || field.find(cdf::separator) != std::string_view::npos
        || text.substr(start + field.size(), 3) != cdf::separator)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::size_t count = data[0] % 8;
    if (size < 1 + 2 * count)
        return 0;
    std::vector<cdf::FieldNumber> numbers;
    for (std::size_t i = 0; i < count; ++i)
        numbers.push_back(static_cast<cdf::FieldNumber>(data[1 + 2 * i] | data[2 + 2 * i] << 8));
    std::string_view text(reinterpret_cast<const char*>(data + 1 + 2 * count), size - 1 - 2 * count);

    cdf::Fields fields(text);
    for (cdf::FieldNumber n : numbers) {
        std::string_view plain_rest;
        std::string_view scanned_rest;
        auto plain = take([&] { return cdf::cdf_field(text, n); }, plain_rest);
        auto scanned = take([&] { return fields[n]; }, scanned_rest);
        if (plain != scanned || plain_rest != scanned_rest)
            std::abort();
        if (plain)
            check_field(text, n, *plain);
        else if (n <= 0 || plain_rest.data() + plain_rest.size() != text.data() + text.size()
            || plain_rest.find(cdf::separator) != std::string_view::npos)
            std::abort();
    }
    return 0;
}
