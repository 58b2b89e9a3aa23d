#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "block_index.h"
#include "column_number.h"
#include "count_down.h"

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
    // inside the text ends inside it. A record is `quick` when no separator
    // in it starts inside the one before and the mask has bits set behind
    // its end as far as a walk of a record's separators may run, so that
    // Fields may find its fields by a quick walk.
    Record(const char* data, std::uint32_t start, std::uint32_t end, const std::uint64_t* separator_starts,
        std::int64_t number, bool quick = false)
        : data_(data),
          separator_starts_(separator_starts),
          start_(start),
          end_(end),
          number_(number),
          quick_(quick)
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
        // The separators in turn, a mask word at a time.
        std::uint32_t base = start_ / 64 * 64;
        std::uint64_t bits = separator_starts_[start_ / 64] & ~std::uint64_t{0} << start_ % 64;
        std::uint32_t begin = start_;
        for (int left = n - 1;;) {
            while (bits == 0) {
                base += 64;
                if (base >= end_)
                    missing(data_, begin, end_, number_, n);
                bits = separator_starts_[base / 64];
            }
            std::uint32_t place = base + static_cast<std::uint32_t>(std::countr_zero(bits));
            bits &= bits - 1;
            // One that starts inside the separator before is none.
            if (place < begin)
                continue;
            if (place >= end_)
                missing(data_, begin, end_, number_, n);
            if (left-- == 0)
                return {data_ + begin, place - begin};
            begin = place + static_cast<std::uint32_t>(separator.size());
        }
    }

    // The same record with its fields counted from `offset` on.
    Record from(std::size_t offset) const
    {
        auto start = static_cast<std::uint32_t>(std::min<std::size_t>(end_, start_ + offset));
        return {data_, start, end_, separator_starts_, number_, quick_};
    }

private:
    friend class Fields;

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
    bool quick_;
};

// Fields chosen by number, to be taken from record after record: of
// each, as Record::field gives them when asked for in the order chosen,
// but found in one walk. When some are missing, so is every field behind
// them, and the MissingField is that of the first chosen that field()
// would throw for.
class Fields {
    static constexpr auto separator_size = static_cast<std::uint32_t>(separator.size());
    // The most separators that a quick walk passes. A quick record's text
    // is at most record_max bytes and its separators don't overlap, so it
    // has fewer; a walk for more runs past its end, into the mask bits
    // that stand behind the end of the block's data, which must be enough
    // to stop every step of it.
    static constexpr std::uint32_t max_walked = record_max / separator_size + 1;
    static_assert(max_walked <= 64 * BlockIndex::set_words_behind_end);

public:
    explicit Fields(std::vector<FieldNumber> numbers);

    std::size_t size() const { return numbers_.size(); }
    FieldNumber number(std::size_t i) const { return numbers_[i]; }

    // The fields into found[0, size()), as field() would give them when
    // asked for in turn; throws MissingField as it would.
    template <std::size_t size>
    [[gnu::always_inline]] void take(const Record& record, std::span<std::string_view, size> found) const
    {
        if (take_quickly(record, found))
            return;
        // Copies for the careful walk, so that neither the record nor the
        // fields found need be in memory on the quick one.
        Record copy = record;
        std::vector<std::string_view> taken = take_carefully(copy);
        for (std::size_t i = 0; i < found.size(); ++i)
            found[i] = taken[i];
    }

    // The bounds of one record's fields that a quick walk found, up to the
    // last one that the fields chosen need: field(record, walk, i) is the
    // field chosen i-th.
    class Walk {
    public:
        Walk()
        {
            kept_[empty_field_end] = separator_size;
            kept_[empty_field_end + 1] = 0;
        }

    private:
        friend class Fields;
        // The fields' bounds, kept last first: see Fields::kept_from_last(). The
        // field whose end is kept at empty_field_end is an empty one at the
        // start of the record's buffer, which is readable as every record
        // text is, so that an empty field needs no branch.
        static constexpr std::size_t empty_field_end = 0;
        std::uint32_t kept_[max_walked + 3];
    };

    // The field chosen i-th of a record that walk() walked into `walk`.
    std::string_view field(const Record& record, const Walk& walk, std::size_t i) const
    {
        const char* begin = record.data_ + walk.kept_[field_ends_[i] + 1];
        const char* end = record.data_ + walk.kept_[field_ends_[i]] - separator_size;
        assert(begin <= end);
        return {begin, end};
    }

    // The bounds of the fields that are chosen into `walk`, by one quick
    // walk of the separators, when the record is quick and has them all;
    // false, with `walk` of no use, when it isn't or doesn't. The fields are
    // counted from `offset` on, as those of record.from(offset), but a
    // record shorter than that has none, so that the offset needs no clamp.
    [[gnu::always_inline]] bool walk(const Record& record, Walk& walk, std::uint32_t offset = 0) const
    {
        if (!record.quick_)
            return false;
        const std::uint32_t start = record.start_ + offset;
        const std::uint64_t* const separator_starts = record.separator_starts_;
        // Bit i of `bits` stands for base + i: the mask word of the start,
        // shifted to it, then each whole word behind.
        std::uint32_t base = start;
        std::uint64_t bits = separator_starts[start / 64] >> start % 64;
        walk.kept_[kept_from_last(walked_ + 1)] = start;
        // The mask word is found again from `base`, so that no pointer to
        // it need be kept. A word runs out right after a bit is cleared,
        // where the flags of the clearing tell it.
        auto refill = [&] {
            while (bits == 0) {
                base = (base | 63) + 1;
                bits = separator_starts[base / 64];
            }
        };
        refill();
        // The separators by steps laid out in full, so that a short walk has
        // no loop to count; none looks for a separator behind the last.
        count_down(walked_, [&](std::size_t k) {
            walk.kept_[kept_from_last(k)]
                = base + static_cast<std::uint32_t>(std::countr_zero(bits)) + separator_size;
            bits &= bits - 1;
            if (k > 1)
                refill();
        });
        // A separator in the text ends before its line feed.
        if (walk.kept_[kept_from_last(1)] >= record.end_)
            return false;
        assert(bounds_ascend(walk));
        return true;
    }

private:
    // The fields into found[0, size()) by one quick walk of the separators,
    // when the record is quick and has them all; false, with found[] of no
    // use, when it isn't or doesn't.
    template <std::size_t size>
    [[gnu::always_inline]] bool take_quickly(
        const Record& record, std::span<std::string_view, size> found) const
    {
        assert(found.size() == numbers_.size());
        Walk walk;
        if (!this->walk(record, walk))
            return false;
        for (std::size_t i = 0; i < found.size(); ++i)
            found[i] = field(record, walk, i);
        return true;
    }

    // Where a walk keeps the place behind the k-th separator counted from
    // the last one it passes, and for k = walked_ + 1 where the fields
    // start: last first, as the walk's steps count, so that each stores at
    // a fixed place whatever the count, and the end check reads one. Field
    // j runs from the place kept for k = walked_ + 2 - j to the separator
    // before the one kept for k = walked_ + 1 - j.
    static constexpr std::size_t kept_from_last(std::size_t k) { return Walk::empty_field_end + 1 + k; }

    // Whether the walk's bounds ascend by a separator's size at least: the
    // separators of a quick record don't overlap.
    bool bounds_ascend(const Walk& walk) const
    {
        for (std::size_t k = 1; k <= walked_; ++k)
            if (walk.kept_[kept_from_last(k)] < walk.kept_[kept_from_last(k + 1)] + separator_size)
                return false;
        return true;
    }

    // The fields as field() gives them, each asked for in turn.
    std::vector<std::string_view> take_carefully(const Record& record) const;

    std::vector<FieldNumber> numbers_;
    // The places in numbers_ by ascending number.
    std::vector<std::size_t> ascending_;
    // The separators that a quick walk passes: as many as the largest
    // number chosen, but no more than max_walked, so that the walk for a
    // larger one runs past the record's end.
    std::uint32_t walked_ = 0;
    // For each field chosen, the place in a walk's bounds that its end is
    // kept at (kept_from_last()); for one of 0 and below, the empty field's.
    std::vector<std::size_t> field_ends_;
};

// Sets the bits of the separators of `text` in `separator_starts`, a byte at
// a time, for texts that no block index covers; it has room for
// text.size() / 64 + 1 words.
void find_separators(std::string_view text, std::uint64_t* separator_starts);

// A record over a text that no block index covers; its separator mask is
// kept in `separator_starts`.
Record record_of_text(
    std::string_view text, std::vector<std::uint64_t>& separator_starts, std::int64_t number);

// The fields of `text` into `fields`, as Record::field takes them: field
// n is fields[n - 1]; the last, the text behind the last separator, can't
// be taken by number.
void split_fields(std::string_view text, std::vector<std::string_view>& fields);

// Field `n` of `text`, as Record::field takes it.
std::string_view cdf_field(std::string_view text, FieldNumber n);

} // namespace cdf
