#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace vcardroll {

// A contact of an export: its data line, whole however long, and the
// continuation lines behind it up to the next data line, each without its
// line feed.
struct Contact {
    std::int64_t first_line = 0; // the data line's number
    std::vector<std::string> lines;

    // The data line's fields, counted from its fourth character: field n is
    // fields()[n - 1]; the last, which no separator follows, can be taken
    // whole only as last_field().
    std::vector<std::string_view> fields() const;
    // The last field through the continuation lines, their line breaks
    // kept, without the quote that closes it at the end of the last line;
    // `on_data_line` is its part on the data line, fields().back().
    std::string last_field(std::string_view on_data_line) const;
};

// Reads an input contact by contact, passing over the lines before the
// first data line; the lines are numbered from 1.
class ContactReader {
public:
    explicit ContactReader(cdf::Input& input) : input_(input) { }

    // The next contact into `contact`, or false at the end of the input.
    bool next(Contact& contact);

private:
    bool next_line(std::string& line);

    cdf::Input& input_;
    std::int64_t lines_read_ = 0;
    // The data line of the next contact, once read.
    std::optional<std::string> ahead_;
    std::int64_t ahead_number_ = 0;
};

} // namespace vcardroll
