// Takes fields with arbitrary numbers, in an arbitrary order, out of
// arbitrary record texts, and checks each against the rule itself, a byte at
// a time: field k + 1 starts behind the separator that ends field k and ends
// at the first separator found from there. The data: a count c, then c
// field numbers of two bytes, then the record text.

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "record.h"

namespace {

// Field n by the rule, or nullopt with the rest of the text in `rest`.
std::optional<std::string_view> rule_field(std::string_view text, cdf::FieldNumber n, std::string_view& rest)
{
    if (n <= 0)
        return std::string_view{};
    std::size_t start = 0;
    for (cdf::FieldNumber k = 1;; ++k) {
        std::size_t end = text.find(cdf::separator, start);
        if (end == std::string_view::npos) {
            rest = text.substr(start);
            return std::nullopt;
        }
        if (k == n)
            return text.substr(start, end - start);
        start = end + cdf::separator.size();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::size_t count = data[0] % 8;
    if (size < 1 + 2 * count)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1 + 2 * count), size - 1 - 2 * count);
    // One record for all the numbers, so that what it keeps of earlier
    // lookups is tested too.
    std::vector<std::uint64_t> separator_starts;
    cdf::Record record = cdf::record_of_text(text, separator_starts, 1);
    for (std::size_t i = 0; i < count; ++i) {
        auto n = static_cast<cdf::FieldNumber>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
        std::string_view want_rest;
        std::optional<std::string_view> want = rule_field(text, n, want_rest);
        std::optional<std::string_view> got;
        std::string_view got_rest;
        try {
            got = record.field(n);
        } catch (const cdf::MissingField& missing) {
            got_rest = missing.rest;
            if (missing.number != n || missing.record != 1)
                std::abort();
        }
        if (got != want || got_rest != want_rest)
            std::abort();
        if (got && n > 0 && got->data() != text.data() + (want->data() - text.data()))
            std::abort();
    }
    return 0;
}
