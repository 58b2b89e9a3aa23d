/*
 * Checks Sha1 against known digests written in hex, first with each message given in a single
 * update(), then with one long message given in many, which exercises the bytes held between
 * calls.
 */
#include "sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace vcardroll {
namespace {

std::string hex(const Sha1::Digest& digest)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : digest)
        text.append(1, digits[byte >> 4]).append(1, digits[byte & 0x0F]);
    return text;
}

// RFC 3174's tests, and the empty text; the million a's given in pieces of
// a size that crosses every block boundary a different way.
TEST(Sha1, GivesTheDigestsOfTheRfc)
{
    struct Case {
        std::string text;
        std::string digest;
    };
    // The lengths sit around the padding's limits: 55 leaves exactly the 9 bytes it needs, the 56
    // letters push the length into a second block, and 64 leave a block of padding alone.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
    };
    for (const Case& c : cases) {
        Sha1 sha1;
        sha1.update(c.text);
        EXPECT_EQ(hex(sha1.digest()), c.digest) << c.text;
    }
    Sha1 sha1;
    const std::string piece(997, 'a');
    // 1003 full pieces make 999991 bytes, so the last is 9 long; the minimum also keeps the
    // unsigned count from wrapping below zero.
    for (std::size_t left = 1000000; left > 0; left -= std::min(left, piece.size()))
        sha1.update(std::string_view(piece).substr(0, std::min(left, piece.size())));
    EXPECT_EQ(hex(sha1.digest()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

} // namespace
} // namespace vcardroll
