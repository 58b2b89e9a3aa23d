#include "content_line.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "vector_scan.h"

namespace vcardroll {

namespace {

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

// The bytes that transcribe() doesn't write as they stand, by a table of
// ones, which four lookups combine without a branch; 0xC2 may open a C1
// control.
constexpr auto special = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c]
            = is_control(static_cast<char>(c)) || c == '\\' || c == ',' || c == ';' || c == '\n' || c == 0xC2
            ? 1
            : 0;
    return table;
}();

// 1 where the byte of `text` at `at` is special, else 0: a number, so that
// four of them combine bitwise.
unsigned char is_special(std::string_view text, std::size_t at)
{
    return special[static_cast<unsigned char>(text[at])];
}

// Whether none of the four bytes of `text` from `at` on is special.
bool four_plain(std::string_view text, std::size_t at)
{
    return !(is_special(text, at) | is_special(text, at + 1) | is_special(text, at + 2)
        | is_special(text, at + 3));
}

// How many bytes at the start of `text` transcribe() writes as they stand.
std::size_t plain_run(std::string_view text)
{
    std::size_t end = 0;
    // Four bytes a turn while there are.
    while (end + 4 <= text.size() && four_plain(text, end))
        end += 4;
    while (end < text.size() && !is_special(text, end))
        ++end;
    return end;
}

// Calls put(run) for the pieces of a UTF-8 value as a vCard holds it:
// C0 and C1 control characters but the tab left out, and with `escape`,
// backslash, comma, semicolon and line feed escaped; without it, line
// feeds left out too. Runs of bytes that need no work go whole.
template <class Put> void transcribe(std::string_view text, bool escape, Put put)
{
    for (std::size_t begin = 0;;) {
        std::size_t end = begin + plain_run(text.substr(begin));
        if (end > begin)
            put(text.substr(begin, end - begin));
        if (end == text.size())
            return;
        char c = text[end];
        begin = end + 1;
        bool left_out = is_control(c) || (c == '\n' && !escape);
        if (is_c1_control(text.substr(end)))
            ++begin;
        else if (left_out)
            continue;
        else if (c == '\n')
            put("\\n");
        else if (c == '\xC2' || !escape)
            put(text.substr(end, 1));
        else
            put(c == '\\' ? "\\\\" : c == ',' ? "\\," : "\\;");
    }
}

} // namespace

void append_escaped(std::string& out, std::string_view text)
{
    transcribe(text, true, [&](std::string_view run) { out.append(run); });
}

void append_unescaped(std::string& out, std::string_view text)
{
    transcribe(text, false, [&](std::string_view run) { out.append(run); });
}

bool has_visible_character_slowly(std::string_view text)
{
    // The blanks of Unicode beyond ASCII's, in UTF-8.
    static constexpr std::string_view wide_blanks[]
        = {"\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
            "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
    for (std::size_t i = 0; i < text.size();) {
        // Most text starts with a letter.
        if (auto byte = static_cast<unsigned char>(text[i]); byte > ' ' && byte < 0x7F)
            return true;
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

void ContentLine::put_folding(std::string_view bytes)
{
    assert(bytes.find('\n') == std::string_view::npos);
    for (;;) {
        std::size_t room = width() + 1 - held_size_;
        std::size_t taken = std::min(room, bytes.size());
        std::memcpy(held_ + held_size_, bytes.data(), taken);
        held_size_ += taken;
        bytes.remove_prefix(taken);
        if (taken < room)
            return;
        fold();
    }
}

void ContentLine::put_text(std::string_view text)
{
    transcribe(text, true, [this](std::string_view run) { put(run); });
}

void ContentLine::put_uri(std::string_view value)
{
    transcribe(value, false, [this](std::string_view run) { put(run); });
}

// Writes the line that the held bytes begin, which are one more than it
// takes: so the byte behind the cut is known. A cut never splits a
// character, and never leaves a blank or a tab right behind the fold's
// own blank, which some readers take away with it; only a run of blanks
// longer than a line has to.
void ContentLine::fold()
{
    std::size_t width = held_size_ - 1;
    std::size_t cut = width;
    while (cut > 0 && (is_continuation_byte(held_[cut]) || held_[cut] == ' ' || held_[cut] == '\t'))
        --cut;
    if (cut == 0)
        for (cut = width; is_continuation_byte(held_[cut]);)
            --cut;
    write_held(cut);
    std::memmove(held_, held_ + cut, held_size_ - cut);
    held_size_ -= cut;
    folded_ = true;
}

void ContentLine::end()
{
    write_held(held_size_);
    held_size_ = 0;
    folded_ = false;
}

// Writes the first `size` bytes held as a line of its own, behind the
// fold's blank where it is a folded one.
void ContentLine::write_held(std::size_t size)
{
    cdf::Line line(out_, 1 + size + 2);
    if (folded_)
        line.text(" ");
    line.text({held_, size});
    line.end();
}

#ifdef __SSE2__
namespace {

// Whether a byte of `bytes` is special, as the table above says: a control
// character but the tab (line feed among them), 0x7F, backslash, comma,
// semicolon or 0xC2.
bool any_special(__m128i bytes)
{
    auto same = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    __m128i control
        = _mm_andnot_si128(same('\t'), _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes));
    __m128i marks = _mm_or_si128(_mm_or_si128(same('\\'), same(',')), _mm_or_si128(same(';'), same('\xC2')));
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(control, same('\x7F')), marks)) != 0;
}

} // namespace

bool is_plain_text(std::string_view text)
{
    return text.size() >= 4 ? !cdf::found_in(text, any_special) : plain_run(text) == text.size();
}
#else
bool is_plain_text(std::string_view text)
{
    // Four bytes a turn, the last four overlapping the turn before.
    if (text.size() < 4)
        return plain_run(text) == text.size();
    for (std::size_t at = 0; at + 4 < text.size(); at += 4)
        if (!four_plain(text, at))
            return false;
    return four_plain(text, text.size() - 4);
}
#endif

void write_line_slowly(cdf::Output& out, std::string_view head, std::string_view value, Value kind)
{
    ContentLine line(out);
    line.put(head);
    if (kind == Value::as_is)
        line.put(value);
    else
        line.put_text(value);
    line.end();
}

} // namespace vcardroll
