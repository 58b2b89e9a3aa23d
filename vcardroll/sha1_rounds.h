#pragma once

// SHA-1's 80 steps (RFC 3174) on one word or on a vector of words, one a
// lane: the same source for Sha1 and for its lanes.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vcardroll::sha1_rounds {

template <int n, class Word> [[gnu::always_inline]] inline Word rotl(const Word& x)
{
    return (x << n) | (x >> (32 - n));
}

// Step t; the five working words only change names from one step to the
// next.
template <std::size_t t, class Word>
[[gnu::always_inline]] inline void step(Word& a, Word& b, Word& c, Word& d, Word& e, Word (&w)[16])
{
    if constexpr (t >= 16)
        w[t % 16] = rotl<1>(w[(t + 13) % 16] ^ w[(t + 8) % 16] ^ w[(t + 2) % 16] ^ w[t % 16]);
    Word f;
    std::uint32_t k;
    if constexpr (t < 20) {
        f = d ^ (b & (c ^ d));
        k = 0x5A827999;
    } else if constexpr (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
    } else if constexpr (t < 60) {
        f = (b & c) | (d & (b | c));
        k = 0x8F1BBCDC;
    } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
    }
    Word next = rotl<5>(a) + f + e + k + w[t % 16];
    e = d;
    d = c;
    c = rotl<30>(b);
    b = a;
    a = next;
}

template <class Word, std::size_t... t>
[[gnu::always_inline]] inline void laid_out(
    std::index_sequence<t...>, Word& a, Word& b, Word& c, Word& d, Word& e, Word (&w)[16])
{
    (step<t>(a, b, c, d, e, w), ...);
}

// The 80 steps laid out in full, each with its number as a constant, on
// the working words, from the block's words `w`, which they use up.
template <class Word>
[[gnu::always_inline]] inline void steps(Word& a, Word& b, Word& c, Word& d, Word& e, Word (&w)[16])
{
    laid_out(std::make_index_sequence<80>{}, a, b, c, d, e, w);
}

} // namespace vcardroll::sha1_rounds
