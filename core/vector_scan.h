#pragma once

// Looks for bytes of a kind in a text 16 at a time, where the machine has
// SSE2 (every x86-64); the callers keep a way of their own for others.

#ifdef __SSE2__
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace cdf {

// Whether `found(bytes)` tells of a byte of `text`, 4 bytes long or more,
// for a vector of 16: 16 bytes a turn, the last turn overlapping the one
// before; a text shorter than 16 in two words that overlap, its first and
// its last, the rest of the vector the letter a, which `found` must not
// tell of.
template <class Found> [[gnu::always_inline]] inline bool found_in(std::string_view text, Found found)
{
    std::size_t size = text.size();
    if (size >= 16) {
        auto load = [&](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        };
        for (std::size_t at = 0; at + 16 < size; at += 16)
            if (found(load(at)))
                return true;
        return found(load(size - 16));
    }
    auto first_and_last = [&](auto word) {
        constexpr std::uint64_t letters = 0x6161616161616161;
        constexpr std::uint64_t word_bits = decltype(word)(~decltype(word){0});
        decltype(word) last;
        std::memcpy(&word, text.data(), sizeof word);
        std::memcpy(&last, text.data() + size - sizeof last, sizeof last);
        return _mm_set_epi64x(static_cast<long long>((letters & ~word_bits) | last),
            static_cast<long long>((letters & ~word_bits) | word));
    };
    return found(size >= 8 ? first_and_last(std::uint64_t{}) : first_and_last(std::uint32_t{}));
}

} // namespace cdf
#endif
