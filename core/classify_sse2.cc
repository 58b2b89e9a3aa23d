// The x86-64 baseline kernel: VectorKernel over 16-byte SSE2 vectors.

#include <emmintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

namespace {

// A matching byte becomes 0xFF and any other 0, so the top bit that bits and any read tells it
// all.
struct Sse2 {
    using Bytes = __m128i;
    static constexpr std::size_t width = 16;
    static Bytes none() { return _mm_setzero_si128(); }
    // An unaligned load: the address needs no 16-byte alignment.
    static Bytes load(const char* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); }
    static Bytes equal(Bytes bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); }
    static Bytes both(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
    static Bytes either(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
    // The intrinsic inverts its first operand, so b goes first to give a & ~b.
    static Bytes but_not(Bytes a, Bytes b) { return _mm_andnot_si128(b, a); }
    // Byte i gives bit i; bits 16 to 63 stay zero, so masks of neighbouring vectors can be shifted
    // and joined.
    static std::uint64_t bits(Bytes bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
    static bool any(Bytes bytes) { return _mm_movemask_epi8(bytes) != 0; }
};

} // namespace

void classify_sse2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, VectorKernel<Sse2>{});
}

} // namespace cdf
