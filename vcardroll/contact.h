#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "whole_lines.h"

namespace vcardroll {

// How far the note of --note last runs, from the last field's part on the
// data line: through `lines` continuation lines, and `quoted` when its
// last line ends with the quote that closes it, which is no part of it.
struct NoteSpan {
    std::size_t lines = 0;
    bool quoted = false;
};

// A contact of an export: its data line and the continuation lines behind
// it up to the next data line, each whole and without its line feed, held
// one after another in one text.
class Contact {
public:
    std::int64_t first_line = 0; // the data line's number

    std::size_t line_count() const { return ends_.size(); }
    // Line `i`: 0 is the data line, the others are continuation lines.
    std::string_view line(std::size_t i) const
    {
        std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    // Every line, one after another, with nothing between them.
    std::string_view text() const { return text_; }

    // The data line's fields into `fields`, counted from its fourth
    // character as cdf::split_fields() counts them: field n is
    // fields[n - 1]; the last, which no separator follows, can be taken
    // whole only as note().
    void split_fields(std::vector<std::string_view>& fields) const;
    // How far the note runs from `on_data_line`, the last field's part on
    // the data line: up to the last line that ends with a quote, without
    // that quote; where no line does, up to the last line that isn't blank
    // (blanks and tabs alone). The lines behind it are no part of it.
    NoteSpan note_span(std::string_view on_data_line) const;
    // The note of --note last, its line breaks kept: put(piece) for each of
    // its pieces in turn, so that it is copied once, where it goes.
    template <class Put> void note(std::string_view on_data_line, Put put) const
    {
        NoteSpan span = note_span(on_data_line);
        auto last
            = [&](std::string_view piece) { return span.quoted ? piece.substr(0, piece.size() - 1) : piece; };
        put(span.lines == 0 ? last(on_data_line) : on_data_line);
        for (std::size_t i = 1; i <= span.lines; ++i) {
            put("\n");
            put(i == span.lines ? last(line(i)) : line(i));
        }
    }

private:
    friend class ContactReader;

    std::string text_;
    // Where each line ends in text_.
    std::vector<std::size_t> ends_;
};

// Reads an input contact by contact, passing over the lines before the
// first data line.
class ContactReader {
public:
    explicit ContactReader(cdf::Input& input) : lines_(input) { }

    // The next contact, whole, into `contact`; false at the end of the
    // input.
    bool next(Contact& contact);
    // The lines as read so far, one ahead of the contact given last.
    const cdf::WholeLines& lines() const { return lines_; }
    cdf::WholeLines& lines() { return lines_; }
    // The start of the input's first line, whatever it is, as read: the
    // first bytes that tell a character set.
    std::string_view first_line() const { return first_line_; }

private:
    // Reads the next line into ahead_; false at the end of the input.
    bool read_ahead();

    cdf::WholeLines lines_;
    // The line read last, yet to be given: a contact reads one line ahead
    // to see where it ends.
    std::string ahead_;
    bool has_ahead_ = false;
    std::string first_line_;
};

} // namespace vcardroll
