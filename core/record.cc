#include "record.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace cdf {

void Record::missing(
    const char* data, std::uint32_t begin, std::uint32_t end, std::int64_t number, FieldNumber n)
{
    throw MissingField{n, {data + begin, end - begin}, number};
}

// For the numbers {3, 1}, walked_ is 3, the fields end at the kept places 2 and 4, and ascending_
// is {1, 0}.
Fields::Fields(std::vector<FieldNumber> numbers) : numbers_(std::move(numbers))
{
    for (FieldNumber n : numbers_)
        walked_ = std::max(walked_, static_cast<std::uint32_t>(std::clamp<FieldNumber>(n, 0, max_walked)));
    // A field above max_walked takes the last separator walked, whose walk
    // then runs past the record's end.
    for (FieldNumber n : numbers_)
        field_ends_.push_back(n <= 0
                ? Walk::empty_field_end
                : kept_from_last(walked_ + 1 - std::min(static_cast<std::uint32_t>(n), walked_)));
    ascending_.resize(numbers_.size());
    std::iota(ascending_.begin(), ascending_.end(), std::size_t{0});
    // In order of their numbers, ties by place; without the temporary
    // buffer of a stable sort.
    std::sort(ascending_.begin(), ascending_.end(), [&](std::size_t a, std::size_t b) {
        return numbers_[a] != numbers_[b] ? numbers_[a] < numbers_[b] : a < b;
    });
}

std::vector<std::string_view> Fields::take_carefully(const Record& record) const
{
    std::vector<std::string_view> found(numbers_.size());
    // In order of their numbers, as a walk goes.
    try {
        for (std::size_t i : ascending_)
            found[i] = record.field(numbers_[i]);
    } catch (MissingField& missing) {
        // The walk fails at the smallest missing number, but the one to report is the first
        // chosen: for {5, 2, 4} and a record with three separators, it fails at 4 and reports 5.
        // The rest of the record is the same for both.
        for (FieldNumber n : numbers_) {
            if (n >= missing.number) {
                missing.number = n;
                throw;
            }
        }
    }
    return found;
}

void find_separators(std::string_view text, std::uint64_t* separator_starts)
{
    // The extra word lets a walk that starts at the end of a 64-byte text still read a mask word.
    std::fill_n(separator_starts, text.size() / 64 + 1, 0);
    for (std::size_t i = 0; i + separator.size() <= text.size(); ++i)
        if (text.substr(i, separator.size()) == separator)
            separator_starts[i / 64] |= std::uint64_t{1} << (i % 64);
}

// The record points into both `text` and `separator_starts`, so they must outlive it. It isn't
// quick, so Fields takes it carefully.
Record record_of_text(
    std::string_view text, std::vector<std::uint64_t>& separator_starts, std::int64_t number)
{
    separator_starts.resize(text.size() / 64 + 1);
    find_separators(text, separator_starts.data());
    return {text.data(), 0, static_cast<std::uint32_t>(text.size()), separator_starts.data(), number};
}

void split_fields(std::string_view text, std::vector<std::string_view>& fields)
{
    fields.clear();
    // A field ends at the first separator that starts at or behind its
    // start; separators start at quotes, which are few.
    static_assert(separator == "\",\"");
    const char* field = text.data();
    const char* const end = text.data() + text.size();
    for (const char* at = field; end - at >= 3;) {
        const auto* quote
            = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at - 2)));
        if (quote == nullptr)
            break;
        if (quote[1] == ',' && quote[2] == '"') {
            fields.emplace_back(field, static_cast<std::size_t>(quote - field));
            field = at = quote + 3;
        } else {
            at = quote + 1;
        }
    }
    fields.emplace_back(field, static_cast<std::size_t>(end - field));
}

std::string_view cdf_field(std::string_view text, FieldNumber n)
{
    if (n <= 0)
        return text.substr(0, 0);
    std::vector<std::string_view> fields;
    split_fields(text, fields);
    if (static_cast<std::size_t>(n) >= fields.size())
        throw MissingField{n, fields.back(), 0};
    return fields[static_cast<std::size_t>(n - 1)];
}

} // namespace cdf
