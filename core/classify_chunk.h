#pragma once

// The part of classifying that all kernels share: a kernel finds the masks
// of a 64-byte chunk (bit i for byte i), and index_block() turns them into
// positions. Included by each kernel's source, which is compiled for that
// kernel's instruction set; the unnamed namespace keeps each copy to its
// own kernel.

#include <algorithm>
#include <bit>
#include <cstring>

#include "block_index.h"

namespace cdf {
namespace {

// A kernel's masks of one chunk, which it may read two bytes beyond. A
// kernel is an object `masks_of` with ChunkMasks masks_of(const char* chunk)
// and masks_of.saw_rare(): whether a chunk it gave the masks of held a CR
// that no line feed follows, or a Ctrl-Z. Such a block is looked at again,
// byte by byte, as is one with a separator that starts inside the one
// before.
struct ChunkMasks {
    std::uint64_t line_feed;
    // Where a separator "," starts.
    std::uint64_t separator;
};

// The separators of a mask word that start inside the one before, which
// starts two places before them; `before` is the mask word before.
inline std::uint64_t starts_inside_the_one_before(std::uint64_t separators, std::uint64_t before)
{
    return separators & (separators << 2 | before >> 62);
}

// Indexes the line feeds and separators of the block; gives whether it
// holds anything rare.
template <class MasksOf>
bool index_chunks(const char* data, std::size_t size, BlockIndex& index, MasksOf masks_of)
{
    index.line_ends.clear();
    std::uint64_t rare = 0;
    std::uint64_t separators_before = 0;
    // In locals, so that the stores of the line feeds' positions don't make
    // them reload.
    std::uint64_t* const separator_starts = index.separator_starts.get();
    std::uint32_t* line_end = index.line_ends.end();
    auto take = [&](ChunkMasks masks, std::size_t word) {
        separator_starts[word] = masks.separator;
        line_end = Positions::push_bits(line_end, masks.line_feed, static_cast<std::uint32_t>(64 * word));
        rare |= starts_inside_the_one_before(masks.separator, separators_before);
        separators_before = masks.separator;
    };
    // The chunks whose masks may be read in place: two bytes follow them.
    const std::size_t whole = size < 66 ? 0 : (size - 66) / 64 + 1;
    std::size_t word = 0;
    for (; word < whole; ++word)
        take(masks_of(data + 64 * word), word);
    if (std::size_t left = size - 64 * word; left > 0) {
        // The last bytes, padded with NUL bytes, which are none of the
        // five; but a line feed stands right behind them, so that a CR that
        // ends the block is not taken for a stray one: the next read tells.
        alignas(64) char tail[2 * 64 + 2] = {};
        std::memcpy(tail, data + 64 * word, left);
        tail[left] = '\n';
        for (std::size_t part = 0; 64 * part < left; ++part) {
            ChunkMasks masks = masks_of(tail + 64 * part);
            std::size_t valid = std::min<std::size_t>(left - 64 * part, 64);
            if (valid < 64)
                masks.line_feed &= (std::uint64_t{1} << valid) - 1;
            take(masks, word + part);
        }
    }
    index.line_ends.close(line_end);
    // Separator bits from the end of the data on, which stop a walk over
    // the mask that runs past the last separator.
    std::uint64_t& last_word = index.separator_starts[size / 64];
    last_word = (size % 64 == 0 ? 0 : last_word) | ~std::uint64_t{0} << size % 64;
    std::fill_n(&last_word + 1, BlockIndex::set_words_behind_end, ~std::uint64_t{0});
    return rare != 0 || masks_of.saw_rare();
}

// The kernel of vector compares, the one algorithm of the SSE2, the AVX2
// and the NEON kernel: over a vector type V of V::width bytes with load(p), equal(v, c),
// both(a, b), either(a, b), but_not(a, b) (a and not b), bits(v) (a bit for
// each byte) and any(v). The rare bytes of all chunks gather in one vector,
// tested once a block.
template <class V> class VectorKernel {
public:
    [[gnu::always_inline]] ChunkMasks operator()(const char* chunk)
    {
        ChunkMasks masks{};
        for (std::size_t part = 0; part < 64 / V::width; ++part) {
            // The bytes from here, and those one and two places on.
            const char* from = chunk + V::width * part;
            const typename V::Bytes at = V::load(from);
            const typename V::Bytes next = V::load(from + 1);
            const typename V::Bytes after_next = V::load(from + 2);
            const std::size_t shift = V::width * part;
            masks.line_feed |= V::bits(V::equal(at, '\n')) << shift;
            masks.separator |= V::bits(V::both(V::both(V::equal(at, '"'), V::equal(next, ',')),
                                   V::equal(after_next, '"')))
                << shift;
            rare_ = V::either(
                rare_, V::either(V::but_not(V::equal(at, '\r'), V::equal(next, '\n')), V::equal(at, '\x1a')));
        }
        return masks;
    }
    bool saw_rare() const { return V::any(rare_); }

private:
    typename V::Bytes rare_ = V::none();
};

// Indexes a block with a kernel `masks_of`.
template <class MasksOf>
void index_block(const char* data, std::size_t size, BlockIndex& index, MasksOf masks_of)
{
    index.rare_places.clear();
    if (index_chunks(data, size, index, masks_of)) {
        if (const char* ctrl_z = std::find(data, data + size, '\x1a'); ctrl_z != data + size) {
            size = static_cast<std::size_t>(ctrl_z - data);
            index_chunks(data, size, index, masks_of);
        }
        const char* end = data + size;
        for (const char* cr = std::find(data, end, '\r'); cr != end; cr = std::find(cr + 1, end, '\r'))
            if (cr + 1 < end && cr[1] != '\n')
                index.rare_places.push(static_cast<std::uint32_t>(cr + 1 - data));
        std::uint64_t before = 0;
        for (std::size_t word = 0; 64 * word < size; ++word) {
            std::uint64_t separators = index.separator_starts[word];
            // Not the bits from the end on, which no separator sets.
            if (size - 64 * word < 64)
                separators &= (std::uint64_t{1} << (size - 64 * word)) - 1;
            index.rare_places.push_bits(
                starts_inside_the_one_before(separators, before), static_cast<std::uint32_t>(64 * word));
            before = separators;
        }
        index.rare_places.sort();
    }
    index.rare_places.close();
    index.end = size;
}

} // namespace
} // namespace cdf
