#include "name.h"

#include "charset.h"
#include "format.h"

namespace vcardroll {

namespace {

constexpr std::string_view ideographic_space = "\u3000";

// The first code point of well-formed UTF-8 text, or 0 for none.
char32_t first_code_point(std::string_view text)
{
    if (text.empty())
        return 0;
    auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    char32_t lead = byte(0);
    std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (text.size() < size)
        return lead;
    char32_t c = size == 1 ? lead : lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i)
        c = c << 6 | (byte(i) & 0x3F);
    return c;
}

std::string joined(std::initializer_list<std::string_view> words)
{
    std::string text;
    for (std::string_view word : words)
        if (!word.empty())
            text.append(text.empty() ? "" : " ").append(word);
    return text;
}

} // namespace

bool puts_family_first(std::string_view name)
{
    std::string_view text = cdf::trimmed(name);
    // Those scripts, and the ideographic space, are beyond U+1100, which
    // UTF-8 begins with a byte of 0xE1 or more.
    if (text.empty() || static_cast<unsigned char>(text.front()) < 0xE1)
        return false;
    while (text.starts_with(ideographic_space))
        text.remove_prefix(ideographic_space.size());
    char32_t c = first_code_point(text);
    // The blocks of Hangul Jamo, the CJK radicals, symbols (such as 々),
    // Hiragana, Katakana and Hangul, the unified and compatibility
    // ideographs with their extensions, and the halfwidth forms.
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3005 && c <= 0x3007)
        || (c >= 0x3021 && c <= 0x3029) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F)
        || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFF66 && c <= 0xFFDC) || (c >= 0x20000 && c <= 0x3134F);
}

void split_name(std::string_view full_name, NameParts& parts, std::string& room)
{
    parts = {};
    if (std::size_t comma = full_name.find(','); comma != std::string_view::npos) {
        parts.family = cdf::trimmed(full_name.substr(0, comma));
        parts.given = cdf::trimmed(full_name.substr(comma + 1));
        return;
    }
    // Ideographic spaces as blanks, in a copy only where there are any. An
    // ASCII name, as most are, has none and puts the given names first.
    std::string_view name = full_name;
    bool ascii = cdf::is_ascii(full_name);
    if (!ascii && full_name.find(ideographic_space) != std::string_view::npos) {
        std::string& spaced = room;
        spaced.clear();
        for (std::size_t i = 0; i < full_name.size();) {
            bool wide = full_name.substr(i).starts_with(ideographic_space);
            spaced += wide ? ' ' : full_name[i];
            i += wide ? ideographic_space.size() : 1;
        }
        name = spaced;
    }
    name = cdf::trimmed(name);
    bool family_first = !ascii && puts_family_first(name);
    auto blank = [&](std::size_t i) { return name[i] == ' ' || name[i] == '\t'; };
    // The first blank for a name that puts the family name first, else the
    // last; the name's size for none.
    std::size_t split = name.size();
    if (family_first) {
        for (split = 0; split < name.size() && !blank(split);)
            ++split;
    } else {
        std::size_t behind = name.size();
        while (behind > 0 && !blank(behind - 1))
            --behind;
        split = behind == 0 ? name.size() : behind - 1;
    }
    if (split == name.size()) {
        parts.family = name;
    } else if (family_first) {
        parts.family = name.substr(0, split);
        parts.given = cdf::trimmed(name.substr(split + 1));
    } else {
        parts.family = name.substr(split + 1);
        parts.given = cdf::trimmed(name.substr(0, split));
    }
}

std::string full_name(const NameParts& parts)
{
    std::string_view family = parts.family;
    std::string_view given = parts.given;
    bool family_first = puts_family_first(family.empty() ? given : family);
    return joined({parts.prefix, family_first ? family : given, family_first ? given : "", parts.additional,
        family_first ? "" : family, parts.suffix});
}

} // namespace vcardroll
