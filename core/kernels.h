#pragma once

// The kernels that classify() chooses from; the SSE2 and AVX2 ones exist
// on x86-64 only, the NEON one on 64-bit ARM only.

#include <cstddef>

#include "classify.h"

namespace cdf {

void classify_plain(const char* data, std::size_t size, BlockIndex& index);
#ifdef CDF_X86_KERNELS
void classify_sse2(const char* data, std::size_t size, BlockIndex& index);
void classify_avx2(const char* data, std::size_t size, BlockIndex& index);
#endif
#ifdef CDF_NEON_KERNEL
void classify_neon(const char* data, std::size_t size, BlockIndex& index);
#endif

} // namespace cdf
