#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "note_ends.h"

namespace vcardroll {

// Whether a line, without its line feed, is a data line.
bool is_data_line(std::string_view line);

// How far the note of --note last runs: from the last field's part on the
// data line through `lines` continuation lines; `quoted` when its last line
// ends with the quote that closes it, which is no part of it.
struct NoteSpan {
    std::int64_t lines = 0;
    bool quoted = false;
};

// A contact of an export: its data line, whole however long, and the
// continuation lines behind it up to the next data line, each without its
// line feed, where they are held (ContactReader::hold_lines).
struct Contact {
    std::int64_t first_line = 0; // the data line's number
    std::vector<std::string> lines;
    // Of the continuation lines, where the whole-input check found them.
    NoteEnd note_end;

    // The data line's fields into `fields`, counted from its fourth
    // character: field n is fields[n - 1]; the last, which no separator
    // follows, can be taken whole only as note().
    void split_fields(std::vector<std::string_view>& fields) const;
    // How far the note runs from `on_data_line`, the last field's part on
    // the data line: up to the last line that ends with a quote, without
    // that quote; where no line does, up to the last line that isn't blank
    // (blanks and tabs alone). The lines behind it are no part of it.
    NoteSpan note_span(std::string_view on_data_line) const;
    // The note of --note last, its line breaks kept, from the lines held.
    std::string note(std::string_view on_data_line) const;
};

// Reads an input line by line, each whole: the pieces of a long line
// joined, without its line feed. Lines are numbered from 1.
class LineReader {
public:
    explicit LineReader(cdf::Input& input) : input_(input) { }

    // The next line into `line`, or false at the end of the input: the
    // record's own text when the line is one record, as nearly all are,
    // else its pieces joined; valid until the next call.
    bool next(std::string_view& line);
    // The number of the line last read.
    std::int64_t number() const { return lines_read_; }

private:
    cdf::Input& input_;
    std::int64_t lines_read_ = 0;
    std::string joined_;
};

// Reads an input contact by contact, passing over the lines before the
// first data line: a contact's data line, then, as they are asked for, its
// continuation lines.
class ContactReader {
public:
    // `note_ends`, where given, are the whole-input check's, one for each
    // contact with continuation lines.
    explicit ContactReader(cdf::Input& input, NoteEnds* note_ends = nullptr)
        : lines_(input), note_ends_(note_ends)
    {
    }

    // The next contact into `contact`, its data line alone, passing over
    // what is left of the contact before; false at the end of the input.
    bool next(Contact& contact);
    // The next continuation line of the contact last read into `line`, or
    // false at its end.
    bool next_line(std::string& line);
    // Reads the rest of the contact's continuation lines into its lines.
    void hold_lines(Contact& contact);

private:
    // Reads the next line into ahead_; false at the end of the input.
    bool read_ahead();

    LineReader lines_;
    NoteEnds* note_ends_;
    // The line read last, when it is yet to be given: a contact reads one
    // line ahead to see where it ends.
    std::string ahead_;
    bool has_ahead_ = false;
};

} // namespace vcardroll
