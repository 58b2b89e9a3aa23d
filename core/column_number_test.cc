/*
 * Runs the parser over a table of arguments and compares each result, with cases for skipped
 * space, signs, missing digits and overflow.
 */
#include "column_number.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnNumber, ReadsArgumentsLikeTheDosTools)
{
    struct Case {
        const char* argument;
        int expected;
    };
    // 99999999999 wraps to 1215752191 in 32 bits, and its low 16 bits, 59391, read as -6145.
    const Case cases[] = {
        {"7", 7},
        {"007", 7},
        {" 12abc", 12},
        {"\t\n\v\f\r 5", 5},
        {"-3", -3},
        {"+4", 4},
        {"abc", 0},
        {"+p", 0},
        {"", 0},
        {"--1", 0},
        {"- 1", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"65537", 1},
        {"-65535", 1},
        {"4294967297", 1},
        {"99999999999", static_cast<std::int16_t>(static_cast<std::uint16_t>(1215752191u))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cdf::column_number(c.argument), c.expected) << '"' << c.argument << '"';
}

} // namespace
