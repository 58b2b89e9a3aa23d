#pragma once

// The steps of SHA-1 on eight lanes, the same source for each instruction
// set that it is built for. Everything here is inlined into its caller, so
// that it is compiled for the caller's instructions.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "sha1.h"

// As for the steps in sha1.h: the eight-word vectors pass only between
// functions inlined into one another.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace vcardroll::sha1_steps {

// Eight words, one a lane; the compiler makes of it what vectors the
// machine has: one AVX2 register, two SSE2 or NEON ones.
using Words = std::uint32_t __attribute__((vector_size(32)));

constexpr std::size_t block_size = 64;

[[gnu::always_inline]] inline Words each(std::uint32_t word)
{
    return Words{} + word;
}

// Sha1::compress on eight blocks, one a lane: `w` their words, big-endian
// as read; the state changes only in the lanes that `taken` has all ones
// in.
[[gnu::always_inline]] inline void compress(Words (&state)[5], Words (&w)[16], const Words& taken)
{
    Words a = state[0];
    Words b = state[1];
    Words c = state[2];
    Words d = state[3];
    Words e = state[4];
    sha1_rounds::steps(a, b, c, d, e, w);
    state[0] += a & taken;
    state[1] += b & taken;
    state[2] += c & taken;
    state[3] += d & taken;
    state[4] += e & taken;
}

// The digests of the padded messages, lane by lane, with `load` giving the
// words of eight blocks, load(blocks, w): w[i] holds word i of each, as
// read big-endian.
template <class Load>
[[gnu::always_inline]] inline void digest_each(const Sha1Messages& padded, Sha1Digests& digests, Load load)
{
    Words state[5]
        = {each(0x67452301), each(0xEFCDAB89), each(0x98BADCFE), each(0x10325476), each(0xC3D2E1F0)};
    std::size_t longest = 0;
    for (std::string_view message : padded)
        longest = std::max(longest, message.size());
    // A block of zeros for a lane without one.
    static constexpr char no_block[block_size] = {};
    for (std::size_t at = 0; at < longest; at += block_size) {
        // The blocks lane by lane, and which lanes have one.
        std::array<const char*, sha1_lanes> blocks;
        alignas(32) std::uint32_t taken[sha1_lanes];
        for (std::size_t lane = 0; lane < sha1_lanes; ++lane) {
            bool has_block = at < padded[lane].size();
            blocks[lane] = has_block ? padded[lane].data() + at : no_block;
            taken[lane] = has_block ? ~std::uint32_t{0} : 0;
        }
        Words w[16];
        load(blocks, w);
        Words lanes_taken;
        std::memcpy(&lanes_taken, taken, sizeof lanes_taken);
        compress(state, w, lanes_taken);
    }
    alignas(32) std::uint32_t words[5][sha1_lanes];
    std::memcpy(words, state, sizeof words);
    for (std::size_t lane = 0; lane < sha1_lanes; ++lane) {
        for (std::size_t i = 0; i < 5; ++i) {
            std::uint32_t word = words[i][lane];
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            std::memcpy(digests[lane].data() + 4 * i, &word, sizeof word);
        }
    }
}

} // namespace vcardroll::sha1_steps
