// The kernel of every machine: the masks byte by byte.

#include "classify_chunk.h"
#include "kernels.h"

namespace cdf {

void classify_plain(const char* data, std::size_t size, BlockIndex& index)
{
    index_block(data, size, index, [](const char* chunk) {
        ChunkMasks masks{};
        for (unsigned i = 0; i < 64; ++i) {
            auto byte = static_cast<unsigned char>(chunk[i]);
            std::uint64_t bit = std::uint64_t{1} << i;
            masks.line_feed |= byte == '\n' ? bit : 0;
            masks.cr |= byte == '\r' ? bit : 0;
            masks.quote |= byte == '"' ? bit : 0;
            masks.comma |= byte == ',' ? bit : 0;
            masks.ctrl_z |= byte == 0x1a ? bit : 0;
        }
        return masks;
    });
}

} // namespace cdf
