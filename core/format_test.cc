/*
 * Checks that patterns are filled in order from texts and numbers of several types, and that NUL
 * bytes inside a text are kept.
 */
#include "format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cdf::format;

TEST(Format, FillsThePlacesInOrder)
{
    EXPECT_EQ(format("*** Columns used for: NAME: %i, EMAIL: %i, PHONE NO: %i\n", 2, -4, short{32767}),
        "*** Columns used for: NAME: 2, EMAIL: -4, PHONE NO: 32767\n");
    EXPECT_EQ(format("\"%s\" and %s: 100%%", std::string("a"), "b"), "\"a\" and b: 100%");
    EXPECT_EQ(format("no places"), "no places");
    EXPECT_EQ(format("%i", std::int64_t{40001}), "40001");
}

TEST(Format, TextsGoInWholeWithTheirNulBytes)
{
    // The length is given because the view would otherwise end at the first NUL.
    const std::string_view rest("a\0b\n", 4);
    EXPECT_EQ(format("CDFLINE is: %s!", rest), std::string("CDFLINE is: a\0b\n!", 17));
    EXPECT_EQ(format("%s", std::string_view()), "");
}

} // namespace
