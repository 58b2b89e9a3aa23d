#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vcardroll {

// N's components, in its order; pieces of the texts they come from.
struct NameParts {
    std::string_view family;
    std::string_view given;
    std::string_view additional;
    std::string_view prefix;
    std::string_view suffix;

    std::array<std::string_view, 5> in_order() const { return {family, given, additional, prefix, suffix}; }
};

// Whether a name in UTF-8 is written in a script that puts the family name
// first, Han, Hiragana, Katakana or Hangul, as its first character tells.
bool puts_family_first(std::string_view name);

// N's components of a full name: "Family, Given" when it holds a comma;
// else a name that puts the family name first takes its first word as the
// family name and the rest as the given names, and any other its last word
// as the family name and the words before it as the given names. Words are
// split by blanks, tabs and ideographic spaces. Into `parts`, pieces of
// `full_name`, or of `room` where ideographic spaces are made blanks.
void split_name(std::string_view full_name, NameParts& parts, std::string& room);

// The full name of N's components, split by blanks: prefixes, given,
// additional and family names, and suffixes; the family name first for a
// name that puts it first.
std::string full_name(const NameParts& parts);

} // namespace vcardroll
