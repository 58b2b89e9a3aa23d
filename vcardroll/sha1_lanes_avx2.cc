// SHA-1 on eight lanes for x86-64 machines with AVX2: the steps of
// sha1_lanes_body.h on one AVX2 register, with the blocks' words put into
// lanes by a transposition. This file alone is compiled for AVX2.

#include <immintrin.h>

#include <bit>

#include "sha1_lanes_body.h"

namespace vcardroll {

void digest_each_by_avx2(const Sha1Messages& padded, Sha1Digests& digests);

namespace {

using sha1_steps::Words;

// The words of eight blocks: each block read as two rows of eight words,
// the rows of the eight turned into columns, and each word's bytes turned
// to read big-endian.
[[gnu::always_inline]] inline void load_by_transposing(
    const std::array<const char*, sha1_lanes>& blocks, Words (&w)[16])
{
    const __m256i big_endian = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1,
        0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (std::size_t half = 0; half < 2; ++half) {
        __m256i row[8];
        for (std::size_t lane = 0; lane < sha1_lanes; ++lane)
            row[lane] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blocks[lane] + 32 * half));
        // Pairs of lanes, then fours, word by word within each 128-bit half.
        __m256i pair[8];
        for (std::size_t i = 0; i < 8; i += 2) {
            pair[i] = _mm256_unpacklo_epi32(row[i], row[i + 1]);
            pair[i + 1] = _mm256_unpackhi_epi32(row[i], row[i + 1]);
        }
        __m256i four[8];
        for (std::size_t i = 0; i < 8; i += 4) {
            four[i] = _mm256_unpacklo_epi64(pair[i], pair[i + 2]);
            four[i + 1] = _mm256_unpackhi_epi64(pair[i], pair[i + 2]);
            four[i + 2] = _mm256_unpacklo_epi64(pair[i + 1], pair[i + 3]);
            four[i + 3] = _mm256_unpackhi_epi64(pair[i + 1], pair[i + 3]);
        }
        // four[k] holds word k of lanes 0 to 3 and word k + 4 behind it;
        // four[4 + k] the same of lanes 4 to 7.
        for (std::size_t k = 0; k < 4; ++k) {
            __m256i low = _mm256_permute2x128_si256(four[k], four[4 + k], 0x20);
            __m256i high = _mm256_permute2x128_si256(four[k], four[4 + k], 0x31);
            w[8 * half + k] = std::bit_cast<Words>(_mm256_shuffle_epi8(low, big_endian));
            w[8 * half + k + 4] = std::bit_cast<Words>(_mm256_shuffle_epi8(high, big_endian));
        }
    }
}

} // namespace

// Flattened, so that every step is compiled into it, for AVX2.
[[gnu::flatten]] void digest_each_by_avx2(const Sha1Messages& padded, Sha1Digests& digests)
{
    sha1_steps::digest_each(padded, digests, load_by_transposing);
}

} // namespace vcardroll
