/*
 * Checks the search for the n-th field of a record text, first with cdf_field on small texts, then
 * by asking Fields the same questions and taking cdf_field's answers as the truth. Missing fields
 * are compared by the rest that the exception carries.
 */
#include "field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cdf::cdf_field;

std::string missing_rest(std::string_view text, cdf::FieldNumber n)
{
    try {
        cdf_field(text, n);
    } catch (const cdf::MissingField& missing) {
        EXPECT_EQ(missing.number, n);
        return std::string(missing.rest);
    }
    ADD_FAILURE() << "field " << n << " was found";
    return {};
}

TEST(Field, TakesFieldsBetweenSeparators)
{
    const std::string_view text = "a\",\"b\",\"c\n";
    EXPECT_EQ(cdf_field(text, 1), "a");
    EXPECT_EQ(cdf_field(text, 2), "b");
    EXPECT_EQ(cdf_field(text, 0), "");
    EXPECT_EQ(cdf_field(text, -5), "");
    EXPECT_EQ(missing_rest(text, 3), "c\n");
    // Far beyond the last separator the rest is still that of the last field reached, field 3.
    EXPECT_EQ(missing_rest(text, 9), "c\n");
}

TEST(Field, EmptyFieldsAndNoSeparator)
{
    EXPECT_EQ(cdf_field("a\",\"\",\"c\n", 2), "");
    EXPECT_EQ(cdf_field("no separator\n", 0), "");
    EXPECT_EQ(missing_rest("no separator\n", 1), "no separator\n");
    EXPECT_EQ(missing_rest("", 1), "");
}

TEST(Field, QuotesAndCommasAloneAreData)
{
    // A quote and a comma followed by y are no separator, and field 2 is the lone quote between
    // two separators.
    const std::string_view text = "\"x\",y\",\"\"\",\"\n";
    EXPECT_EQ(cdf_field(text, 1), "\"x\",y");
    EXPECT_EQ(cdf_field(text, 2), "\"");
}

TEST(Field, LongFieldsAreTakenWhole)
{
    // Long enough for the search by 32-byte windows where SSE2 is present.
    const std::string name(1000, 'n');
    EXPECT_EQ(cdf_field(name + "\",\"", 1), name);
}

TEST(Field, NulBytesAreOrdinary)
{
    // The length is given, as the text would otherwise end at the first NUL.
    const std::string text("a\0b\",\"\0\",\"", 10);
    EXPECT_EQ(cdf_field(text, 1), std::string_view("a\0b", 3));
    EXPECT_EQ(cdf_field(text, 2), std::string_view("\0", 1));
}

} // namespace

// Fields must give what cdf_field gives, whatever the order of the numbers,
// also for numbers above the ones it keeps and for missing fields.
TEST(Fields, SameAsCdfFieldInAnyOrder)
{
    std::string many;
    for (int i = 1; i <= 40; ++i)
        many.append("f").append(std::to_string(i)).append("\",\"");
    const std::string texts[] = {"a\",\"b\",\"c\n", "a\",\"\",\"c\n", "no separator\n", "\",\",\"x\",\"\n",
        many, many + std::string(100, 'x')};
    // 40, 33 and 41 lie above the 32 fields whose ends are kept, 32 and 31 don't; in the short
    // texts, 5 before 1 asks for a found field after a missing one.
    const std::vector<std::vector<cdf::FieldNumber>> orders
        = {{1, 2, 3}, {3, 2, 1}, {5, 1, 4, 0, -1}, {40, 2, 33, 32, 31, 41}, {2, 2, 2}};
    for (const std::string& text : texts) {
        for (const auto& order : orders) {
            // One object for the whole order, so that later numbers meet the ends that earlier
            // ones stored.
            cdf::Fields fields(text);
            for (cdf::FieldNumber n : order) {
                // The prefixes differ, so a field never passes for a missing rest with the same
                // text.
                std::string expected = "field ";
                std::string got = "field ";
                try {
                    expected += cdf_field(text, n);
                } catch (const cdf::MissingField& missing) {
                    expected.assign("missing ").append(missing.rest);
                }
                try {
                    got += fields[n];
                } catch (const cdf::MissingField& missing) {
                    got.assign("missing ").append(missing.rest);
                }
                EXPECT_EQ(got, expected) << "field " << n << " of " << text;
            }
        }
    }
}
