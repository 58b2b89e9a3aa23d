#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes.h"
#include "input.h"
#include "whole_lines.h"

namespace vcardroll {

// A contact of an export: its data line and the continuation lines behind
// it up to the next data line, each whole, held one after another in one
// text, each with its line feed. The text grows in place (realloc), so
// that a contact of any size takes little more memory than its bytes, and
// a note of several lines is a piece of it as it stands.
class Contact {
public:
    std::int64_t first_line = 0; // the data line's number

    // Every line, each with its line feed.
    std::string_view text() const { return {text_.data(), size_}; }
    // The data line, without its line feed.
    std::string_view data_line() const { return text().substr(0, data_line_size_); }
    // The number of the line that holds the byte at `offset` of text().
    std::int64_t line_of(std::size_t offset) const;

private:
    friend class ContactReader;

    void clear()
    {
        size_ = 0;
        data_line_size_ = 0;
    }
    void append_line(std::string_view line)
    {
        if (text_.capacity() - size_ <= line.size())
            text_.resize(std::max({2 * text_.capacity(), size_ + line.size() + 1, std::size_t{256}}));
        // A view of no bytes may have no address, which memcpy must not get.
        if (!line.empty())
            std::memcpy(text_.data() + size_, line.data(), line.size());
        size_ += line.size();
        text_.data()[size_++] = '\n';
        if (data_line_size_ == 0)
            data_line_size_ = size_ - 1;
    }

    // The text is text_[0, size_).
    cdf::Bytes text_;
    std::size_t size_ = 0;
    std::size_t data_line_size_ = 0;
};

// The note of --note last, from `on_data_line`, the last field's part on a
// data line, through `lines`, the continuation lines behind it in the same
// text, their line feeds kept: up to the last line that ends with a quote,
// without that quote; where no line does, up to the last line that isn't
// blank (blanks and tabs alone). The lines behind it are no part of it.
std::string_view note_of(std::string_view on_data_line, std::string_view lines);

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
    cdf::WholeLines lines_;
    // The line read last, the next contact's data line, where there is
    // one: a contact reads one line ahead to see where it ends. It stays in
    // the reader's buffer, which is read no further until the next call.
    std::string_view ahead_;
    bool has_ahead_ = false;
    std::string first_line_;
};

} // namespace vcardroll
