#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"

namespace vcardroll {

// Whether a line, without its line feed, is a data line.
bool is_data_line(std::string_view line);

// A contact of an export: its data line, whole however long, and the
// continuation lines behind it up to the next data line, each without its
// line feed.
struct Contact {
    std::int64_t first_line = 0; // the data line's number
    std::vector<std::string> lines;

    // The data line's fields into `fields`, counted from its fourth
    // character: field n is fields[n - 1]; the last, which no separator
    // follows, can be taken whole only as note().
    void split_fields(std::vector<std::string_view>& fields) const;
    // The note of --note last, its line breaks kept: from `on_data_line`,
    // the last field's part on the data line, through the continuation
    // lines up to the last line that ends with a quote, without that quote;
    // where no line does, up to the last line that isn't blank (blanks and
    // tabs alone). The lines behind it are no part of it.
    std::string note(std::string_view on_data_line) const;
};

// Reads an input line by line, each whole: the pieces of a long line
// joined, without its line feed. Lines are numbered from 1.
class LineReader {
public:
    explicit LineReader(cdf::Input& input) : input_(input) { }

    // The next line into `line`, or false at the end of the input.
    bool next(std::string& line);
    // The number of the line last read.
    std::int64_t number() const { return lines_read_; }

private:
    cdf::Input& input_;
    std::int64_t lines_read_ = 0;
};

// Reads an input contact by contact, passing over the lines before the
// first data line.
class ContactReader {
public:
    explicit ContactReader(cdf::Input& input) : lines_(input) { }

    // The next contact into `contact`, or false at the end of the input.
    bool next(Contact& contact);

private:
    LineReader lines_;
    // The data line of the next contact, once read.
    std::optional<std::string> ahead_;
    std::int64_t ahead_number_ = 0;
};

} // namespace vcardroll
