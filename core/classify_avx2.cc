// The kernel of x86-64 machines with AVX2 and BMI2: VectorKernel over
// 32-byte AVX2 vectors. This file alone is compiled for those instructions.

#include <immintrin.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

namespace {

struct Avx2 {
    using Bytes = __m256i;
    static constexpr std::size_t width = 32;
    static Bytes none() { return _mm256_setzero_si256(); }
    static Bytes load(const char* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }
    static Bytes equal(Bytes bytes, char c) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)); }
    static Bytes both(Bytes a, Bytes b) { return _mm256_and_si256(a, b); }
    static Bytes either(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
    static Bytes but_not(Bytes a, Bytes b) { return _mm256_andnot_si256(b, a); }
    static std::uint64_t bits(Bytes bytes) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes)); }
    static bool any(Bytes bytes) { return _mm256_testz_si256(bytes, bytes) == 0; }
};

} // namespace

void classify_avx2(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, VectorKernel<Avx2>{});
}

} // namespace cdf
