#pragma once

// What a record gives, as one text that compares whole: the tests and fuzz
// targets that read one input with each kernel, block size or way of
// taking fields compare these texts, so that all of them tell a difference
// alike.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record.h"

namespace cdf_test {

// The field that a record lacks and the rest of the record behind its last
// field: " missing N REST".
inline std::string described(const cdf::MissingField& missing)
{
    return " missing " + std::to_string(missing.number) + " " + std::string(missing.rest);
}

// A record's number and text, then its fields 1 to `fields`, each behind a
// bar, up to the one it lacks.
inline std::string described(const cdf::Record& record, cdf::FieldNumber fields)
{
    std::string line = std::to_string(record.number()) + ":" + std::string(record.text());
    try {
        for (cdf::FieldNumber n = 1; n <= fields; ++n)
            line.append("|").append(record.field(n));
    } catch (const cdf::MissingField& missing) {
        line += described(missing);
    }
    return line;
}

// What `fields` take from a record, each behind a bar, or the one it
// lacks; behind `line`.
inline std::string described(std::string line, const cdf::Record& record, const cdf::Fields& fields)
{
    std::vector<std::string_view> found(fields.size());
    try {
        fields.take(record, std::span(found));
        for (std::string_view field : found)
            line.append("|").append(field);
    } catch (const cdf::MissingField& missing) {
        line += described(missing);
    }
    return line;
}

} // namespace cdf_test
