#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cdf {

// A sorted list of positions in a block, ended by a sentinel above every
// position, so that a walk over it needs no bounds check.
class Positions {
public:
    static constexpr std::uint32_t sentinel = UINT32_MAX;

    // Room for `capacity` positions.
    explicit Positions(std::size_t capacity)
        : positions_(new std::uint32_t[capacity + 1]), end_(positions_.get()), capacity_(capacity)
    {
        *end_ = sentinel;
    }
    void clear() { end_ = positions_.get(); }
    void push(std::uint32_t position)
    {
        assert(end_ < positions_.get() + capacity_);
        *end_++ = position;
    }
    // Pushes base + i for each bit i of `mask`, lowest first.
    void push_bits(std::uint64_t mask, std::uint32_t base)
    {
        end_ = push_bits(end_, mask, base);
        assert(end_ <= positions_.get() + capacity_);
    }
    // The same at `end`, a cursor of the caller's own that starts at end()
    // and goes back with close(end), so that a loop of pushes keeps it in
    // a register; gives the cursor behind them.
    static std::uint32_t* push_bits(std::uint32_t* end, std::uint64_t mask, std::uint32_t base)
    {
        for (; mask != 0; mask &= mask - 1)
            *end++ = base + static_cast<std::uint32_t>(std::countr_zero(mask));
        return end;
    }
    std::uint32_t* end() const { return end_; }
    // Puts the positions pushed in order.
    void sort() { std::sort(positions_.get(), end_); }
    // Puts the sentinel behind the last position pushed.
    void close() { *end_ = sentinel; }
    // The same for those pushed at a cursor of the caller's own, which
    // ends at `end`.
    void close(std::uint32_t* end)
    {
        end_ = end;
        assert(end_ <= positions_.get() + capacity_);
        close();
    }
    const std::uint32_t* begin() const { return positions_.get(); }

private:
    // positions_ holds capacity_ positions and the sentinel:
    // positions_ <= end_ <= positions_ + capacity_.
    std::unique_ptr<std::uint32_t[]> positions_;
    std::uint32_t* end_;
    // Read by the assertion alone.
    [[maybe_unused]] std::size_t capacity_;
};

// What one pass over a block finds. Positions count from the block's
// start.
struct BlockIndex {
    static constexpr std::size_t set_words_behind_end = 6;

    // Room for a block of `size` bytes.
    explicit BlockIndex(std::size_t size)
        : line_ends(size),
          rare_places(size + size / 2),
          separator_starts(new std::uint64_t[size / 64 + 1 + set_words_behind_end])
    {
    }

    Positions line_ends; // every line feed
    // The places that leave the line that holds them to the slow path, in
    // order: the place behind every stray CR, one that no line feed
    // follows, and every separator that starts inside the one before.
    Positions rare_places;
    // Bit i of word w is set where a separator "," starts at 64 w + i,
    // overlapping ones too; and at `end` and behind it, for
    // `set_words_behind_end` more words, so that a walk over the mask that
    // runs past the data stops there.
    std::unique_ptr<std::uint64_t[]> separator_starts;
    // Where the indexed data ends: at the first Ctrl-Z, or at the block's
    // end when it holds none.
    std::size_t end = 0;
};

} // namespace cdf
