#pragma once

#include <cstddef>
#include <string_view>

namespace cdf {

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The first `size` bytes of `text`. In a text that is valid UTF-8 a cut
// inside a character moves back to that character's start; any other text,
// such as Latin-1, is cut at `size` bytes exactly.
std::string_view cut_text(std::string_view text, std::size_t size);

} // namespace cdf
