#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace vcardroll {

// SHA-1 (RFC 3174), which a name-based UUID takes: the digest of the bytes
// given to update() in turn.
class Sha1 {
public:
    using Digest = std::array<unsigned char, 20>;

    void update(std::string_view bytes);
    Digest digest();

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 5> state_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The bytes of a block not yet compressed: block_[0, held_).
    std::array<unsigned char, 64> block_{};
    std::size_t held_ = 0;
    std::uint64_t length_ = 0;
};

// SHA-1 of eight messages at once, a message in each lane of a vector of
// eight words: the steps of Sha1 on eight blocks for the price of little
// more than one, where the machine has such vectors (AVX2).
inline constexpr std::size_t sha1_lanes = 8;
using Sha1Messages = std::array<std::string_view, sha1_lanes>;
using Sha1Digests = std::array<Sha1::Digest, sha1_lanes>;

// The size of a message of `size` bytes with SHA-1's padding: a one bit,
// zeros, and the length in bits, big-endian, up to the end of a 64-byte
// block.
constexpr std::size_t sha1_padded_size(std::size_t size)
{
    return (size + 9 + 63) / 64 * 64;
}
// The room that write_sha1_padding() takes for a message of `size` bytes:
// its padded size, or 64 bytes behind it where that is more, as the padding
// is stored a whole block at a time.
constexpr std::size_t sha1_padding_room(std::size_t size)
{
    return std::max(sha1_padded_size(size), size + 64);
}
// Writes the padding behind the `size` bytes of `message`, which has room
// for sha1_padding_room(size).
void write_sha1_padding(char* message, std::size_t size);

// The digests of messages padded by write_sha1_padding(), lane by lane; an
// empty lane gives no digest. By AVX2 where the machine has it.
void sha1_of_each(const Sha1Messages& padded, Sha1Digests& digests);

// The ways sha1_of_each() may take, each for the tests to run on every
// machine: the vectors of the compiler's own, and AVX2 where this build
// has it; false where the machine can't.
bool sha1_of_each_plainly(const Sha1Messages& padded, Sha1Digests& digests);
bool sha1_of_each_by_avx2(const Sha1Messages& padded, Sha1Digests& digests);

} // namespace vcardroll

// SHA-1's 80 steps (RFC 3174) on one word or on a vector of words, one a
// lane: the same source for Sha1 and for its lanes.
// The vectors of words pass only between functions inlined into one
// another, so the calling convention for them, which GCC warns would differ
// between builds for AVX and without it, never comes into play.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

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

#pragma GCC diagnostic pop
