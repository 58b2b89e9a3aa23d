#pragma once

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

} // namespace cdf
