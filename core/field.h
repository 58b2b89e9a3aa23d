#pragma once

#include <array>
#include <string_view>

#include "column_number.h"

namespace cdf {

// Thrown by cdf_field when a record has no separator behind the field asked
// for; `rest` is the record text from the start of that field on.
struct MissingField {
    FieldNumber number;
    std::string_view rest;
};

// The three characters that follow every field that can be taken.
inline constexpr std::string_view separator = "\",\"";

// Field `n` of a record text, counted from the start of `text`: the text
// before the n-th separator. Fields 0 and below are empty. The result points
// into `text`.
std::string_view cdf_field(std::string_view text, FieldNumber n);

// The fields of one record text, taken as cdf_field takes them, but found
// in one left-to-right scan however many are asked for, in any order.
class Fields {
public:
    explicit Fields(std::string_view text) : text_(text) { }
    std::string_view operator[](FieldNumber n);

private:
    // Fields up to this number keep their place; higher ones are searched
    // afresh.
    static constexpr std::size_t cached = 32;

    std::size_t start_of(std::size_t k) const { return k == 1 ? 0 : ends_[k - 2] + separator.size(); }

    std::string_view text_;
    std::array<std::size_t, cached> ends_;
    std::size_t found_ = 0;
    bool complete_ = false;
};

} // namespace cdf
