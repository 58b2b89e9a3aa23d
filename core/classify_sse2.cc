// The x86-64 baseline kernel: four 16-byte compares for each of the five.

#include <emmintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

void classify_sse2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, [](const char* chunk) {
        __m128i parts[4];
        for (std::size_t i = 0; i < 4; ++i)
            parts[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * i));
        auto mask_of = [&](char c) {
            const __m128i wanted = _mm_set1_epi8(c);
            std::uint64_t mask = 0;
            for (std::size_t i = 0; i < 4; ++i)
                mask |= static_cast<std::uint64_t>(
                            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(parts[i], wanted))))
                    << (16 * i);
            return mask;
        };
        return ChunkMasks{mask_of('\n'), mask_of('\r'), mask_of('"'), mask_of(','), mask_of('\x1a')};
    });
}

} // namespace cdf
