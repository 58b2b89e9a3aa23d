/*
 * Checks the UTF-8 validator with well-formed and broken texts, then the cutter at 17 bytes. The
 * cutter asks the validator before it moves a cut, so the second test rests on the first.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cdf::cut_text;
using cdf::is_valid_utf8;

TEST(Utf8, TellsWellFormedTextApart)
{
    for (const char* valid : {"", "plain ASCII", "M\xC3\xBCller", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
             "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"})
        EXPECT_TRUE(is_valid_utf8(valid)) << valid;
    for (const char* invalid : {"M\xFCller", // Latin-1
             "\x80", // a stray continuation byte
             "\xC3", // a character cut short
             "\xC0\xAF", // an overlong slash
             "\xE0\x80\xAF", // overlong in three bytes
             "\xED\xA0\x80", // a surrogate
             "\xF4\x90\x80\x80", // above U+10FFFF
             "\xF5\x80\x80\x80", "\xE2\x82\x41"})
        EXPECT_FALSE(is_valid_utf8(invalid)) << invalid;
}

TEST(Utf8, CutMovesBackToTheStartOfACharacter)
{
    // Index 17 holds the last byte of a character of two, three or four bytes, so the cut has to
    // go back one, two or three bytes.
    const std::string two = std::string(16, 'a') + "\xC3\xBC" + "b";
    const std::string three = std::string(15, 'a') + "\xE2\x82\xAC" + "b";
    const std::string four = std::string(14, 'a') + "\xF0\x9F\x98\x80" + "b";
    EXPECT_EQ(cut_text(two, 17), std::string(16, 'a'));
    EXPECT_EQ(cut_text(three, 17), std::string(15, 'a'));
    EXPECT_EQ(cut_text(four, 17), std::string(14, 'a'));
    EXPECT_EQ(cut_text(std::string(15, 'a') + "\xC3\xBC" + "b", 17), std::string(15, 'a') + "\xC3\xBC");
    // Not UTF-8: cut at the byte count, as ever.
    const std::string latin1 = std::string(16, 'a') + "\xFC\xFC";
    EXPECT_EQ(cut_text(latin1, 17), latin1.substr(0, 17));
    // The byte at index 17 is a continuation byte, but the 0xFF behind it makes the whole text
    // invalid, so the cut stays.
    const std::string broken = std::string(16, 'a') + "\xC3\xBC\xFF";
    EXPECT_EQ(cut_text(broken, 17), broken.substr(0, 17));
    EXPECT_EQ(cut_text("short", 17), "short");
}

} // namespace
