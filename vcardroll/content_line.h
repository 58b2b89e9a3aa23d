#pragma once

#include <cassert>
#include <cstring>
#include <string>
#include <string_view>

#include "output.h"

namespace vcardroll {

// Appends a text value as vCard writes it: backslash, comma, semicolon and
// line feed escaped; control characters other than the tab, C0 and C1
// (U+0080 to U+009F), which a vCard has no way to hold, left out. The text
// is UTF-8.
void append_escaped(std::string& out, std::string_view text);

// Appends UTF-8 text as a vCard holds it, but unescaped: the control
// characters that append_escaped() leaves out, and line feeds, left out.
void append_unescaped(std::string& out, std::string_view text);

// Whether UTF-8 text holds a character that a person can see: one that is
// neither a control character nor a blank.
bool has_visible_character_slowly(std::string_view text);
inline bool has_visible_character(std::string_view text)
{
    // Most text starts with a letter.
    if (auto byte = static_cast<unsigned char>(text.empty() ? '\0' : text.front()); byte > ' ' && byte < 0x7F)
        return true;
    return has_visible_character_slowly(text);
}

// The most octets a content line holds before it is folded.
inline constexpr std::size_t content_line_octets = 75;

// Whether UTF-8 text is a text value as it stands: no byte of it is
// escaped or left out.
bool is_plain_text(std::string_view text);

// A content line's value: text, escaped as append_escaped() does, or bytes
// as they stand, escaped already.
enum class Value { text, as_is };

// Writes a content line of its head (name, parameters, colon) and its
// value, as ContentLine does.
void write_line_slowly(cdf::Output& out, std::string_view head, std::string_view value, Value kind);
// The same, but a short line whose value needs no work at once, as most are.
inline void write_line(cdf::Output& out, std::string_view head, std::string_view value, Value kind)
{
    if (head.size() + value.size() > content_line_octets || (kind == Value::text && !is_plain_text(value))) {
        write_line_slowly(out, head, value, kind);
        return;
    }
    cdf::Line line(out, head.size() + value.size() + 2);
    line.text(head);
    line.text(value);
    line.end();
}

// A content line of UTF-8 text, written into an output as its pieces
// come: folded where it is longer than 75 octets (a line break and a
// blank, never inside a character), with CR LF as every line end. A fold
// is placed as soon as the bytes behind it are known, so that no more than
// a line is held.
class ContentLine {
public:
    explicit ContentLine(cdf::Output& out) : out_(out) { }
    ContentLine(const ContentLine&) = delete;
    ContentLine& operator=(const ContentLine&) = delete;

    // Bytes as they stand, which hold no line feed: a name, parameters, a
    // value escaped already.
    void put(std::string_view bytes)
    {
        // Most pieces fit in the line being made.
        if (held_size_ + bytes.size() <= width()) {
            assert(bytes.find('\n') == std::string_view::npos);
            std::memcpy(held_ + held_size_, bytes.data(), bytes.size());
            held_size_ += bytes.size();
            return;
        }
        put_folding(bytes);
    }
    // A text value, as append_escaped() writes it.
    void put_text(std::string_view text);
    // A value that is no text, such as a URL: as it stands, but for its
    // control characters and line feeds, which are left out.
    void put_uri(std::string_view value);
    // Writes what is held and the line end.
    void end();

private:
    static constexpr std::size_t fold_width = content_line_octets;

    std::size_t width() const { return folded_ ? fold_width - 1 : fold_width; }
    void put_folding(std::string_view bytes);
    void fold();
    void write_held(std::size_t size);

    cdf::Output& out_;
    // The bytes not yet written, from the start of the line being made:
    // fewer than `width` + 1, where width is 75 for the first line and 74
    // for a folded one, behind its blank.
    char held_[fold_width + 1];
    std::size_t held_size_ = 0;
    bool folded_ = false;
};

} // namespace vcardroll
