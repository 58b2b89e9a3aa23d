#include "field.h"

#include <algorithm>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace cdf {

namespace {

// Calls `visit` with the position of each separator of `text` from `from`
// on, left to right, until it gives true; gives whether it did. Separators
// that overlap (as in ",",") are all visited; the caller skips those that
// begin inside the one before.
template <class Visit> bool visit_separators(std::string_view text, std::size_t from, Visit visit)
{
    const char* data = text.data();
    std::size_t size = text.size();
    std::size_t i = from;
#ifdef __SSE2__
    if (size >= 32) {
        // A window of 32 bytes tells for its first 30 places whether a
        // separator starts there: a quote, a comma behind it, and a quote
        // behind that.
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i comma = _mm_set1_epi8(',');
        auto separators = [&](std::size_t at) {
            __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16));
            auto mask = [](__m128i a, __m128i b) {
                return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
            };
            std::uint32_t quotes = mask(low, quote) | mask(high, quote) << 16;
            std::uint32_t commas = mask(low, comma) | mask(high, comma) << 16;
            return quotes & commas >> 1 & quotes >> 2 & ((1u << 30) - 1);
        };
        for (; i < size - 2; i += 30) {
            // The last window ends at the end of the text; the places that
            // an earlier window looked at are left out.
            std::size_t at = std::min(i, size - 32);
            for (std::uint32_t mask = separators(at) >> (i - at); mask != 0; mask &= mask - 1)
                if (visit(i + static_cast<std::size_t>(__builtin_ctz(mask))))
                    return true;
        }
        return false;
    }
#endif
    for (; i + 2 < size; ++i)
        if (data[i] == '"' && data[i + 1] == ',' && data[i + 2] == '"' && visit(i))
            return true;
    return false;
}

} // namespace

std::string_view cdf_field(std::string_view text, FieldNumber n)
{
    if (n <= 0)
        return {};
    // Field k starts at `start` and ends at the first separator that begins
    // there or behind it.
    std::size_t start = 0;
    FieldNumber k = 1;
    std::string_view field;
    bool found = visit_separators(text, 0, [&](std::size_t separator_start) {
        if (separator_start < start)
            return false;
        if (k == n) {
            field = text.substr(start, separator_start - start);
            return true;
        }
        ++k;
        start = separator_start + separator.size();
        return false;
    });
    if (!found)
        throw MissingField{n, text.substr(start)};
    return field;
}

std::string_view Fields::operator[](FieldNumber n)
{
    if (n <= 0)
        return {};
    if (static_cast<std::size_t>(n) > cached)
        return cdf_field(text_, n);
    std::size_t count = static_cast<std::size_t>(n);
    if (found_ < count && !complete_) {
        // Kept in locals, so that the stores to ends_ don't make them reload.
        std::size_t found = found_;
        std::size_t start = start_of(found + 1);
        complete_ = !visit_separators(text_, start, [&](std::size_t separator_start) {
            if (separator_start < start)
                return false;
            ends_[found++] = separator_start;
            start = separator_start + separator.size();
            return found == count;
        });
        found_ = found;
    }
    if (found_ < count)
        throw MissingField{n, text_.substr(start_of(found_ + 1))};
    std::size_t start = start_of(count);
    return text_.substr(start, ends_[count - 1] - start);
}

} // namespace cdf
