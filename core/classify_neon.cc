// The kernel of 64-bit ARM machines: VectorKernel over 16-byte NEON
// vectors.

#include <arm_neon.h>

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

namespace {

struct Neon {
    using Bytes = uint8x16_t;
    static constexpr std::size_t width = 16;
    static Bytes none() { return vdupq_n_u8(0); }
    static Bytes load(const char* from) { return vld1q_u8(reinterpret_cast<const std::uint8_t*>(from)); }
    static Bytes equal(Bytes bytes, char c)
    {
        return vceqq_u8(bytes, vdupq_n_u8(static_cast<std::uint8_t>(c)));
    }
    static Bytes both(Bytes a, Bytes b) { return vandq_u8(a, b); }
    static Bytes either(Bytes a, Bytes b) { return vorrq_u8(a, b); }
    static Bytes but_not(Bytes a, Bytes b) { return vbicq_u8(a, b); }
    // NEON has no instruction that gathers a bit of each byte: each byte
    // keeps the bit of its place in its half, and each half is summed.
    static std::uint64_t bits(Bytes bytes)
    {
        static constexpr std::uint8_t place[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        Bytes placed = vandq_u8(bytes, vld1q_u8(place));
        return vaddv_u8(vget_low_u8(placed)) | std::uint64_t{vaddv_u8(vget_high_u8(placed))} << 8;
    }
    static bool any(Bytes bytes) { return vmaxvq_u8(bytes) != 0; }
};

} // namespace

void classify_neon(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, VectorKernel<Neon>{});
}

} // namespace cdf
