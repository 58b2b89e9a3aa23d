#include "sha1.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "sha1_lanes_body.h"

namespace vcardroll {

#ifdef CDF_SHA1_AVX2
// In sha1_lanes_avx2.cc, which alone is compiled for AVX2.
void digest_each_by_avx2(const Sha1Messages& padded, Sha1Digests& digests);
#endif

namespace {

using sha1_steps::block_size;
using sha1_steps::Words;

// The words of eight blocks, a word at a time.
[[gnu::always_inline]] inline void load_each_word(
    const std::array<const char*, sha1_lanes>& blocks, Words (&w)[16])
{
    // Row i gathers word i of the eight blocks, the layout of w[i], so one copy fills the vectors.
    alignas(32) std::uint32_t words[16][sha1_lanes];
    for (std::size_t lane = 0; lane < sha1_lanes; ++lane) {
        for (std::size_t i = 0; i < 16; ++i) {
            std::uint32_t word;
            // Copied bytewise because a block may start at an address not aligned for a word.
            std::memcpy(&word, blocks[lane] + 4 * i, sizeof word);
            words[i][lane] = std::endian::native == std::endian::big ? word : __builtin_bswap32(word);
        }
    }
    std::memcpy(w, words, sizeof w);
}

} // namespace

void write_sha1_padding(char* message, std::size_t size)
{
    std::uint64_t bits = std::uint64_t{size} * 8;
    std::size_t padded = sha1_padded_size(size);
    // The one bit and the zeros behind it, at most 63 of them, as a block
    // of a fixed size, which the length then overwrites at its end.
    static constexpr std::array<char, 64> one_and_zeros = {'\x80'};
    std::memcpy(message + size, one_and_zeros.data(), one_and_zeros.size());
    for (std::size_t i = 0; i < 8; ++i)
        message[padded - 8 + i] = static_cast<char>(bits >> (56 - 8 * i));
}

// Flattened, so that every step is compiled into it.
[[gnu::flatten]] bool sha1_of_each_plainly(const Sha1Messages& padded, Sha1Digests& digests)
{
    sha1_steps::digest_each(padded, digests, load_each_word);
    return true;
}

bool sha1_of_each_by_avx2([[maybe_unused]] const Sha1Messages& padded, [[maybe_unused]] Sha1Digests& digests)
{
#ifdef CDF_SHA1_AVX2
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) {
        digest_each_by_avx2(padded, digests);
        return true;
    }
#endif
    return false;
}

void sha1_of_each(const Sha1Messages& padded, Sha1Digests& digests)
{
    if (!sha1_of_each_by_avx2(padded, digests))
        sha1_of_each_plainly(padded, digests);
}

} // namespace vcardroll
