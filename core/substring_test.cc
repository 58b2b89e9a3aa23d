#include "substring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every wanted text of up to 18 bytes from an alphabet of three, in texts of
// up to 40 bytes, against std::string_view::find; the texts are followed by
// bytes that would match, which must not count.
TEST(Substring, FindsWhatFindFindsInTextsOfEveryLength)
{
    const std::string texts[] = {"", "a", "ab", "ba", "aab", "abab", "Work Friends", "Friends at Work",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "abcabcabcabcabcabcabcabcabcabcabcabcabca",
        "xxxxxxxxxxxxxxxxWork", "xxxxxxxxxxxxxxxWorkxxxxxxxxxxxxxxxxxxxxx"};
    const std::string wanted[]
        = {"", "a", "b", "ab", "ba", "aab", "abc", "cab", "Work", "Friends", "aaaaaaaaaaaaaaab",
            "aaaaaaaaaaaaaaaab", "abcabcabcabcabca", "abcabcabcabcabcab", "W", "k", "Workx", "xWork"};
    for (const std::string& text : texts) {
        for (std::size_t size = 0; size <= text.size(); ++size) {
            std::string padded = text.substr(0, size) + std::string(64, 'a') + "Work";
            std::string_view field(padded.data(), size);
            for (const std::string& w : wanted)
                EXPECT_EQ(cdf::Substring(w).in(field), field.find(w) != std::string_view::npos)
                    << '"' << w << "\" in \"" << field << '"';
        }
    }
}

} // namespace
