#include "vcard.h"

#include <algorithm>
#include <array>

namespace vcardroll {

namespace {

constexpr std::size_t fold_width = 75;

constexpr bool is_control(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7F;
}

bool is_continuation_byte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Whether UTF-8 text starts with a C1 control, U+0080 to U+009F.
bool is_c1_control(std::string_view text)
{
    return text.size() >= 2 && text[0] == '\xC2' && static_cast<unsigned char>(text[1]) >= 0x80
        && static_cast<unsigned char>(text[1]) <= 0x9F;
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::string escaped(std::string_view text)
{
    // The bytes that aren't written as they stand, by a table; 0xC2 may
    // open a C1 control.
    static constexpr auto special = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = is_control(static_cast<char>(c)) || c == '\\' || c == ',' || c == ';' || c == '\n'
                || c == 0xC2;
        return table;
    }();
    std::string out;
    out.reserve(text.size());
    for (std::size_t begin = 0;;) {
        std::size_t end = begin;
        while (end < text.size() && !special[static_cast<unsigned char>(text[end])])
            ++end;
        out.append(text.substr(begin, end - begin));
        if (end == text.size())
            return out;
        char c = text[end];
        begin = end + 1;
        if (is_c1_control(text.substr(end)))
            ++begin;
        else if (c == '\n')
            out.append("\\n");
        else if (c == '\xC2')
            out.append(1, c);
        else if (!is_control(c))
            out.append(1, '\\').append(1, c);
    }
}

std::string without_controls(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_c1_control(text.substr(i)))
            ++i;
        else if (!is_control(text[i]) && text[i] != '\n')
            out += text[i];
    }
    return out;
}

bool has_visible_character(std::string_view text)
{
    // The blanks of Unicode beyond ASCII's, in UTF-8.
    static constexpr std::string_view wide_blanks[]
        = {"\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
            "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    for (std::size_t i = 0; i < text.size();) {
        std::string_view rest = text.substr(i);
        auto blank = std::find_if(std::begin(wide_blanks), std::end(wide_blanks),
            [&](std::string_view wide) { return rest.starts_with(wide); });
        if (blank != std::end(wide_blanks))
            i += blank->size();
        else if (is_c1_control(rest))
            i += 2;
        else if (is_control(text[i]) || text[i] == ' ' || text[i] == '\t' || text[i] == '\n')
            ++i;
        else
            return true;
    }
    return false;
}

void write_content_line(cdf::Output& out, std::string_view text)
{
    // The text holds no line feed: they are escaped, or left out. The first
    // line holds 75 octets, every further one a blank and 74. A cut never
    // splits a character, and never leaves a blank or a tab right behind
    // the fold's own blank, which some readers take away with it; only a
    // run of blanks longer than a line has to.
    for (bool folded = false;; folded = true) {
        std::size_t width = folded ? fold_width - 1 : fold_width;
        std::size_t cut = text.size();
        if (cut > width) {
            cut = width;
            while (cut > 0 && (is_continuation_byte(text[cut]) || text[cut] == ' ' || text[cut] == '\t'))
                --cut;
            if (cut == 0)
                for (cut = width; is_continuation_byte(text[cut]);)
                    --cut;
        }
        cdf::Line line(out, 1 + cut + 2);
        if (folded)
            line.text(" ");
        line.text(text.substr(0, cut));
        line.end();
        text.remove_prefix(cut);
        if (text.empty())
            return;
    }
}

} // namespace vcardroll
