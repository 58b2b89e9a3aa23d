#pragma once

// The entry points of the kernels that the table in classify.cc lists;
// each is defined in a source of its own, compiled for its instruction set.

#include <cstddef>

#include "block_index.h"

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
