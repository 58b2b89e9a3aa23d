#pragma once

// The part of classifying that all kernels share: a kernel finds the bit
// masks of a 64-byte chunk (bit i for byte i), and index_block() turns
// them into positions. Included by each kernel's source, which is compiled
// for that kernel's instruction set; the unnamed namespace keeps each copy
// to its own kernel.

#include <bit>
#include <cstring>

#include "classify.h"

namespace cdf {
namespace {

struct ChunkMasks {
    std::uint64_t line_feed;
    std::uint64_t cr;
    std::uint64_t quote;
    std::uint64_t comma;
    std::uint64_t ctrl_z;
};

// The masks of the chunk before, for what spans two chunks.
struct Carry {
    std::uint64_t cr = 0;
    std::uint64_t quote = 0;
    std::uint64_t comma = 0;
};

inline void push_bits(Positions& positions, std::uint64_t mask, std::uint32_t base)
{
    for (; mask != 0; mask &= mask - 1)
        positions.push(base + static_cast<std::uint32_t>(std::countr_zero(mask)));
}

// Indexes the chunk `word` of the block, whose bytes behind `valid` are
// not the block's; gives false when a Ctrl-Z in it ends the block.
inline bool index_chunk(
    ChunkMasks masks, std::uint64_t valid, std::size_t word, Carry& carry, BlockIndex& index)
{
    auto base = static_cast<std::uint32_t>(64 * word);
    bool last = masks.ctrl_z != 0;
    if (last) {
        auto stop = static_cast<unsigned>(std::countr_zero(masks.ctrl_z));
        std::uint64_t before = (std::uint64_t{1} << stop) - 1;
        masks.line_feed &= before;
        masks.cr &= before;
        masks.quote &= before;
        masks.comma &= before;
        index.ctrl_z = base + stop;
    }
    // A separator ends at i when a quote stands at i - 2, a comma at i - 1
    // and a quote at i; one that ends in the first two places of a chunk
    // starts in the chunk before. A CR is stray when the byte after it is
    // no line feed.
    std::uint64_t separator_end
        = masks.quote & (masks.comma << 1 | carry.comma >> 63) & (masks.quote << 2 | carry.quote >> 62);
    std::uint64_t after_stray_cr = (masks.cr << 1 | carry.cr >> 63) & ~masks.line_feed & valid;
    carry = {masks.cr, masks.quote, masks.comma};

    index.separator_starts[word] = separator_end >> 2;
    if (word > 0)
        index.separator_starts[word - 1] |= separator_end << 62;
    push_bits(index.line_ends, masks.line_feed, base);
    push_bits(index.rare, after_stray_cr, base);
    return !last;
}

// Indexes a block with the kernel's `masks_of(const char* chunk)`.
template <class MasksOf>
void index_block(const char* data, std::size_t size, BlockIndex& index, MasksOf masks_of)
{
    index.line_ends.clear();
    index.rare.clear();
    index.ctrl_z = size;
    Carry carry;
    std::size_t word = 0;
    bool more = true;
    for (; more && 64 * word + 64 <= size; ++word)
        more = index_chunk(masks_of(data + 64 * word), ~std::uint64_t{0}, word, carry, index);
    if (more && 64 * word < size) {
        // The last bytes, padded with NUL bytes, which are none of the five.
        alignas(64) char chunk[64] = {};
        std::memcpy(chunk, data + 64 * word, size - 64 * word);
        index_chunk(masks_of(chunk), (std::uint64_t{1} << (size - 64 * word)) - 1, word, carry, index);
    }
    index.line_ends.close();
    index.rare.close();
}

} // namespace
} // namespace cdf
