#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vcardroll {

// The character sets an export may come in; vCards are UTF-8.
enum class Charset { utf8, cp1252, cp850, cp437 };

// The character set of a --charset name in lower case, or nothing for an
// unknown one. Latin-1 reads as cp1252, as web browsers read the label: the
// two differ only where Latin-1 has control characters.
std::optional<Charset> charset_named(std::string_view name);

// Appends `text`, in `charset`, to `out` in UTF-8. Gives false, and
// appends nothing, when `charset` is UTF-8 and `text` is not well-formed.
bool append_utf8(std::string& out, std::string_view text, Charset charset);

// `text` in UTF-8: itself where it is ASCII, which every character set here
// shares with UTF-8, or where `charset` is UTF-8 and the text was checked;
// else converted onto the end of `room`, whose view of it is given.
std::string_view in_utf8(std::string_view text, Charset charset, std::string& room);

} // namespace vcardroll
