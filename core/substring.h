#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace cdf {

// A text to look for in field texts, as std::string_view::find does. A
// wanted text of up to 16 bytes is looked for at 16 places at once: the
// places where its first and its last byte stand are compared with a vector
// each, and only the places where both match are compared whole. A text it
// is looked for in must be followed by 16 readable bytes, as the field
// texts of the records that Input reads are.
class Substring {
public:
    explicit Substring(std::string_view wanted);

    // Whether `text` holds the wanted text.
    bool in(std::string_view text) const
    {
#ifdef __SSE2__
        if (wanted_.size() - 1 < width)
            return in_by_vectors(text);
#endif
        return text.find(wanted_) != std::string_view::npos;
    }

private:
    static constexpr std::size_t width = 16;

#ifdef __SSE2__
    static __m128i load(const char* bytes)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    }
    static std::uint32_t bits(__m128i bytes)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(bytes));
    }

    bool in_by_vectors(std::string_view text) const
    {
        std::size_t size = wanted_.size();
        if (text.size() < size)
            return false;
        // The places the wanted text may start at, 16 at a time.
        std::size_t places = text.size() - size + 1;
        for (std::size_t at = 0; at < places; at += width) {
            const char* from = text.data() + at;
            std::uint32_t candidates = bits(_mm_and_si128(
                _mm_cmpeq_epi8(load(from), first_), _mm_cmpeq_epi8(load(from + size - 1), last_)));
            if (places - at < width)
                candidates &= (std::uint32_t{1} << (places - at)) - 1;
            for (; candidates != 0; candidates &= candidates - 1) {
                const char* place = from + std::countr_zero(candidates);
                if ((bits(_mm_cmpeq_epi8(load(place), whole_)) & whole_bits_) == whole_bits_)
                    return true;
            }
        }
        return false;
    }

    // The wanted text's first byte, its last, and the text itself, each in
    // a vector; a bit for each of its bytes.
    __m128i first_;
    __m128i last_;
    __m128i whole_;
    std::uint32_t whole_bits_;
#endif
    std::string wanted_;
};

} // namespace cdf
