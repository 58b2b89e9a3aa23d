#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace cdf {

// A value for a place of a message pattern: a text for %s, a number for %i.
class FormatValue {
public:
    FormatValue(std::string_view text) : text_(text) { }
    FormatValue(const char* text) : text_(text) { }
    FormatValue(const std::string& text) : text_(text) { }
    FormatValue(std::int64_t number) : number_(number), is_number_(true) { }
    FormatValue(int number) : FormatValue(std::int64_t{number}) { }
    FormatValue(short number) : FormatValue(std::int64_t{number}) { }

    void append_to(std::string& out, char conversion) const;

private:
    std::string_view text_;
    std::int64_t number_ = 0;
    bool is_number_ = false;
};

// The message of `pattern` with its places filled in order: %s with a text,
// whole, NUL bytes and all; %i with a number; %% is a percent sign. The
// patterns are the tools' own, written as the texts they make.
std::string format_values(std::string_view pattern, std::initializer_list<FormatValue> values);

// The text with its ASCII letters in lower or in upper case, and every other
// byte as it is.
std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);

// The text without the blanks and tabs at its ends.
inline std::string_view trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

template <class... Values> std::string format(std::string_view pattern, const Values&... values)
{
    return format_values(pattern, {FormatValue(values)...});
}

} // namespace cdf
