// The kernel of x86-64 machines with AVX2 and BMI2: two 32-byte compares for
// each of the five. This file alone is compiled for those instructions.

#include <immintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

void classify_avx2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, [](const char* chunk) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
        auto mask_of = [&](char c) {
            const __m256i wanted = _mm256_set1_epi8(c);
            auto half = [&](__m256i bytes) {
                return static_cast<std::uint64_t>(
                    static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, wanted))));
            };
            return half(low) | half(high) << 32;
        };
        return ChunkMasks{mask_of('\n'), mask_of('\r'), mask_of('"'), mask_of(','), mask_of('\x1a')};
    });
}

} // namespace cdf
