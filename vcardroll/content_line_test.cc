#include <gtest/gtest.h>

#include <string>

#include "charset.h"
#include "content_line.h"

namespace vcardroll {
namespace {

// The checks that take a text a word at a time find one byte that needs
// work at any place of a text of any length, the last ones too, where the
// words overlap.
TEST(WordAtATime, FindsTheOneByteThatNeedsWorkAnywhere)
{
    for (std::size_t size = 1; size <= 40; ++size) {
        std::string plain(size, 'a');
        EXPECT_TRUE(is_plain_text(plain)) << size;
        EXPECT_TRUE(cdf::is_ascii(plain)) << size;
        for (std::size_t at = 0; at < size; ++at) {
            for (char special : {',', ';', '\\', '\n', '\0', '\x01', '\x1F', '\x7F', '\xC2'}) {
                std::string text = plain;
                text[at] = special;
                EXPECT_FALSE(is_plain_text(text)) << size << " " << at << " " << int{special};
            }
            for (char kept : {'\t', ' ', '\x80', '\xC1', '\xC3', '\xFF'}) {
                std::string text = plain;
                text[at] = kept;
                EXPECT_TRUE(is_plain_text(text)) << size << " " << at << " " << int{kept};
            }
            std::string text = plain;
            text[at] = '\xE9';
            EXPECT_FALSE(cdf::is_ascii(text)) << size << " " << at;
            std::string converted;
            cdf::append_utf8(converted, text, cdf::Charset::cp1252);
            EXPECT_EQ(converted, plain.substr(0, at) + "\xC3\xA9" + plain.substr(at + 1))
                << size << " " << at;
        }
    }
    EXPECT_TRUE(is_plain_text(""));
    EXPECT_TRUE(is_plain_text("a\tb"));
}

} // namespace
} // namespace vcardroll
