#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

#include "column_number.h"

namespace cdf {

// The longest record text that one read gives.
inline constexpr std::size_t record_max = 1023;

// The three characters that follow every field that can be taken.
inline constexpr std::string_view separator = "\",\"";

// Thrown when a record has no separator behind the field asked for; `rest`
// is the record text from the start of the field that lacks one, `record`
// the record's number.
struct MissingField {
    FieldNumber number;
    std::string_view rest;
    std::int64_t record;
};

// A record text with a bit mask of the places where separators start, so
// that fields are found a mask word at a time. Field n is the text before
// the n-th separator counted from the start of the text: field k + 1 starts
// behind the separator that ends field k, and ends at the first separator
// that starts there or behind it.
class Record {
public:
    // The record over `data[start, end)`; bit i of `separator_starts[w]`
    // says whether a separator starts at data[64 w + i]; one that starts
    // inside the text ends inside it.
    Record(const char* data, std::uint32_t start, std::uint32_t end, const std::uint64_t* separator_starts,
        std::int64_t number)
        : data_(data), separator_starts_(separator_starts), start_(start), end_(end), number_(number)
    {
        assert(start <= end);
    }

    std::string_view text() const { return {data_ + start_, end_ - start_}; }
    std::int64_t number() const { return number_; }

    // Field `n`; fields 0 and below are empty. Throws MissingField.
    std::string_view field(FieldNumber n) const
    {
        // An empty field still points into the text, so that it may be
        // copied like any other.
        if (n <= 0)
            return std::string_view(data_ + start_, 0); // NOLINT(bugprone-string-constructor)
        // The separators in turn, a mask word at a time, on from the field
        // after the one found last when that comes no later than n.
        if (n < walk_.field)
            walk_ = start_of_walk();
        Walk walk = walk_;
        for (int left = n - walk.field;;) {
            while (walk.bits == 0) {
                walk.base += 64;
                if (walk.base >= end_)
                    missing(data_, walk.begin, end_, number_, n);
                walk.bits = separator_starts_[walk.base / 64];
            }
            std::uint32_t place = walk.base + static_cast<std::uint32_t>(std::countr_zero(walk.bits));
            walk.bits &= walk.bits - 1;
            // One that starts inside the separator before is none.
            if (place < walk.begin)
                continue;
            if (place >= end_)
                missing(data_, walk.begin, end_, number_, n);
            std::uint32_t begin = walk.begin;
            walk.begin = place + static_cast<std::uint32_t>(separator.size());
            if (left-- == 0) {
                walk.field = n + 1;
                walk_ = walk;
                return {data_ + begin, place - begin};
            }
        }
    }

    // The same record with its fields counted from `offset` on.
    Record from(std::size_t offset) const
    {
        auto start = static_cast<std::uint32_t>(std::min<std::size_t>(end_, start_ + offset));
        return {data_, start, end_, separator_starts_, number_};
    }

private:
    // Where a walk over the separators stands: field `field` starts at
    // `begin`, and `bits` holds the separators of the mask word at `base`
    // not yet passed.
    struct Walk {
        int field;
        std::uint32_t begin;
        std::uint32_t base;
        std::uint64_t bits;
    };
    Walk start_of_walk() const
    {
        return {
            1, start_, start_ / 64 * 64, separator_starts_[start_ / 64] & ~std::uint64_t{0} << start_ % 64};
    }
    // Throws MissingField for field `n`: no separator follows data[begin]
    // in the text. It takes what it needs one by one, so that neither the
    // record's address nor a copy of it in memory is needed for a walk
    // that may throw.
    [[noreturn]] static void missing(
        const char* data, std::uint32_t begin, std::uint32_t end, std::int64_t number, FieldNumber n);

    const char* data_;
    const std::uint64_t* separator_starts_;
    std::uint32_t start_;
    std::uint32_t end_;
    std::int64_t number_;
    // No walk yet: whatever field is asked for, the walk starts afresh.
    mutable Walk walk_{INT_MAX, 0, 0, 0};
};

// Fields chosen by number, to be taken from record after record: of
// each, as Record::field gives them when asked for in the order chosen,
// but found in one walk. When some are missing, so is every field behind
// them, and the MissingField is that of the first chosen that field()
// would throw for.
template <std::size_t N> class Fields {
public:
    explicit Fields(const std::array<FieldNumber, N>& numbers) : numbers_(numbers)
    {
        std::iota(order_.begin(), order_.end(), std::size_t{0});
        std::sort(order_.begin(), order_.end(),
            [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
    }

    std::array<std::string_view, N> of(Record record) const
    {
        std::array<std::string_view, N> found;
        // In order of their numbers, unrolled.
        auto take = [&]<std::size_t... k>(std::index_sequence<k...>)
        {
            ((found[order_[k]] = record.field(numbers_[order_[k]])), ...);
        };
        try {
            take(std::make_index_sequence<N>());
        } catch (MissingField& missing) {
            for (FieldNumber n : numbers_) {
                if (n >= missing.number) {
                    missing.number = n;
                    throw;
                }
            }
        }
        return found;
    }

private:
    std::array<FieldNumber, N> numbers_;
    // The places in numbers_ in the order of their numbers.
    std::array<std::size_t, N> order_;
};

// Sets the bits of the separators of `text` in `separator_starts`, a byte at
// a time, for texts that no block index covers; it has room for
// text.size() / 64 + 1 words.
void find_separators(std::string_view text, std::uint64_t* separator_starts);

// A record over a text that no block index covers; its separator mask is
// kept in `separator_starts`.
Record record_of_text(
    std::string_view text, std::vector<std::uint64_t>& separator_starts, std::int64_t number);

// Field `n` of `text`, as Record::field takes it.
std::string_view cdf_field(std::string_view text, FieldNumber n);

} // namespace cdf
