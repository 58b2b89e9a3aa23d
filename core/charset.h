#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace cdf {

// The character sets an export may come in; vCards are UTF-8.
enum class Charset { utf8, cp1252, cp850, cp437 };

// Whether every byte of `text` is ASCII: its words or'ed together, the
// last one overlapping the one before, so that no byte is looked at alone.
inline bool is_ascii(std::string_view text)
{
    auto word_at = [&](std::size_t at, auto word) {
        std::memcpy(&word, text.data() + at, sizeof word);
        return std::uint64_t{word};
    };
    std::uint64_t any = 0;
    std::size_t size = text.size();
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8)
            any |= word_at(at, std::uint64_t{});
        any |= word_at(size - 8, std::uint64_t{});
    } else if (size >= 4) {
        any = word_at(0, std::uint32_t{}) | word_at(size - 4, std::uint32_t{});
    } else {
        for (char c : text)
            any |= static_cast<unsigned char>(c);
    }
    return (any & 0x8080808080808080) == 0;
}

// The character set of a --charset name in lower case, or nothing for an
// unknown one. Latin-1 reads as cp1252, as web browsers read the label: the
// two differ only where Latin-1 has control characters.
std::optional<Charset> charset_named(std::string_view name);

// Appends `text`, in `charset`, to `out` in UTF-8. Gives false, and
// appends nothing, when `charset` is UTF-8 and `text` is not well-formed.
bool append_utf8(std::string& out, std::string_view text, Charset charset);

} // namespace cdf
