// The x86-64 baseline kernel: 16 bytes a compare.

#include <emmintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

void classify_sse2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, [](const char* chunk) {
        auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        ChunkMasks masks{};
        __m128i rare = _mm_setzero_si128();
        for (std::size_t part = 0; part < 4; ++part) {
            // The bytes from here, and those one and two places on.
            auto load = [&](std::size_t offset) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part + offset));
            };
            const __m128i at = load(0);
            const __m128i next = load(1);
            auto bits = [&](__m128i found) {
                return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(found))} << (16 * part);
            };
            masks.line_feed |= bits(is(at, '\n'));
            masks.separator
                |= bits(_mm_and_si128(_mm_and_si128(is(at, '"'), is(next, ',')), is(load(2), '"')));
            rare = _mm_or_si128(
                rare, _mm_or_si128(_mm_andnot_si128(is(next, '\n'), is(at, '\r')), is(at, '\x1a')));
        }
        masks.rare = static_cast<unsigned>(_mm_movemask_epi8(rare));
        return masks;
    });
}

} // namespace cdf
