#pragma once

#include <string>
#include <string_view>

#include "output.h"

namespace vcardroll {

// The text without the blanks and tabs at its ends.
std::string_view trimmed(std::string_view text);

// A text value as vCard writes it: backslash, comma, semicolon and line
// feed escaped; control characters other than the tab, C0 and C1 (U+0080
// to U+009F), which a vCard has no way to hold, left out. The text is UTF-8.
std::string escaped(std::string_view text);

// The text left as it is but for its control characters, for a value that
// is no text, such as a URL.
std::string without_controls(std::string_view text);

// Whether UTF-8 text holds a character that a person can see: one that is
// neither a control character nor a blank.
bool has_visible_character(std::string_view text);

// Writes a content line of UTF-8 text, which holds no line feed, folded
// where it is longer than 75 octets (a line break and a blank, never inside
// a character), with CR LF as every line end.
void write_content_line(cdf::Output& out, std::string_view text);

} // namespace vcardroll
