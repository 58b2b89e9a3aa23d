// The kernel of x86-64 machines with AVX2 and BMI2: 32 bytes a compare.
// This file alone is compiled for those instructions.

#include <immintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

void classify_avx2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, [](const char* chunk) {
        auto is = [](__m256i bytes, char c) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)); };
        auto bits = [](__m256i low, __m256i high) {
            return static_cast<std::uint32_t>(_mm256_movemask_epi8(low))
                | std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
        };
        __m256i line_feed[2];
        __m256i separator[2];
        __m256i rare = _mm256_setzero_si256();
        for (std::size_t half = 0; half < 2; ++half) {
            // The bytes from here, and those one and two places on.
            auto load = [&](std::size_t offset) {
                return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32 * half + offset));
            };
            const __m256i at = load(0);
            const __m256i next = load(1);
            line_feed[half] = is(at, '\n');
            separator[half]
                = _mm256_and_si256(_mm256_and_si256(is(at, '"'), is(next, ',')), is(load(2), '"'));
            rare = _mm256_or_si256(
                rare, _mm256_or_si256(_mm256_andnot_si256(is(next, '\n'), is(at, '\r')), is(at, '\x1a')));
        }
        return ChunkMasks{bits(line_feed[0], line_feed[1]), bits(separator[0], separator[1]),
            static_cast<std::uint64_t>(!_mm256_testz_si256(rare, rare))};
    });
}

} // namespace cdf
