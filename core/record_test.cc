/*
 * Checks how fields are cut from a record's text at the separators, along three paths that must
 * agree: cdf_field() splits the whole text, Record::field() walks a mask of separator starts, and
 * Fields::take() gets a chosen set at once. Helpers turn a result, or the MissingField thrown
 * instead, into a string, so that found and missing fields compare alike. Most texts are written
 * out by hand; one test generates them and holds split_fields() against Record::field().
 */
#include "record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using cdf::cdf_field;

// When nothing is thrown, the failure is recorded and an empty string returned, so a caller that
// expects "" still fails.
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
    // With two separators, 9 reports the same rest as 3: the text behind the last one.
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
    // Separators start at 5 and 9. The quote at 2 is followed by a comma and then y, so it stays
    // in field 1; field 2 starts at 8 and holds the one quote there.
    const std::string_view text = "\"x\",y\",\"\"\",\"\n";
    EXPECT_EQ(cdf_field(text, 1), "\"x\",y");
    EXPECT_EQ(cdf_field(text, 2), "\"");
}

TEST(Field, LongFieldsAreTakenWhole)
{
    const std::string name(1000, 'n');
    EXPECT_EQ(cdf_field(name + "\",\"", 1), name);
}

TEST(Field, NulBytesAreOrdinary)
{
    // The length is given because a string built from the literal alone would stop at the first
    // NUL: 3 + 3 + 1 + 3 = 10.
    const std::string text("a\0b\",\"\0\",\"", 10);
    EXPECT_EQ(cdf_field(text, 1), std::string_view("a\0b", 3));
    EXPECT_EQ(cdf_field(text, 2), std::string_view("\0", 1));
}

TEST(Field, ASeparatorInsideTheOneBeforeDoesNotCount)
{
    // The second separator starts on the last quote of the first.
    const std::string_view text = "a\",\",\"b\",\"c";
    EXPECT_EQ(cdf_field(text, 1), "a");
    EXPECT_EQ(cdf_field(text, 2), ",\"b");
    EXPECT_EQ(missing_rest(text, 3), "c");
}

// Field `n` of a record over `text` whose fields count from `offset`.
std::string field_from(const std::string& text, std::size_t offset, cdf::FieldNumber n)
{
    std::vector<std::uint64_t> separator_starts;
    // The number 7 must survive from() and reach the exception, which is checked below.
    cdf::Record record = cdf::record_of_text(text, separator_starts, 7);
    try {
        return std::string(record.from(offset).field(n));
    } catch (const cdf::MissingField& missing) {
        EXPECT_EQ(missing.record, 7);
        return "missing " + std::string(missing.rest);
    }
}

TEST(Record, FieldsCountFromAnOffset)
{
    EXPECT_EQ(field_from("D,\"1\",\"Anna\",\"x\n", 3, 1), "1");
    EXPECT_EQ(field_from("D,\"1\",\"Anna\",\"x\n", 3, 2), "Anna");
    EXPECT_EQ(field_from("D,\"1\",\"Anna\",\"x\n", 3, 3), "missing x\n");
    // A separator that starts before the offset doesn't count, and one that
    // overlaps it counts again.
    EXPECT_EQ(field_from("D\",\",\"a\",\"", 3, 1), "");
    EXPECT_EQ(field_from("D\",\",\"a\",\"", 3, 2), "a");
    // Separators start at 1, 3 and 7. From offset 1 the first ends an empty field, field 2 starts
    // at 4, and so the one at 3 is skipped.
    EXPECT_EQ(field_from("D\",\",\"a\",\"", 1, 1), "");
    EXPECT_EQ(field_from("D\",\",\"a\",\"", 1, 2), ",\"a");
    EXPECT_EQ(field_from("ab", 3, 1), "missing ");
    EXPECT_EQ(field_from("ab", 3, 0), "");
}

TEST(Record, FieldsInAnyOrderAreThoseOfAFreshRecord)
{
    // Long enough that the walk crosses mask words, with an overlapping
    // separator on the way.
    std::string text;
    // Gives 40 separators that count, so fields 41 and 42 are missing. The extra one after 140
    // overlaps, which makes field 22 start with a comma and a quote.
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i * 7) + (i == 20 ? "\",\",\"" : "\",\"");
    text += "end\n";
    std::vector<std::uint64_t> separator_starts;
    cdf::Record record = cdf::record_of_text(text, separator_starts, 1);
    const cdf::FieldNumber order[] = {3, 1, 1, 2, 40, 39, 41, 17, 0, 22, 21, 5, 42};
    for (cdf::FieldNumber n : order) {
        std::string fresh = field_from(text, 0, n);
        try {
            EXPECT_EQ(record.field(n), fresh) << "field " << n;
        } catch (const cdf::MissingField& missing) {
            EXPECT_EQ("missing " + std::string(missing.rest), fresh) << "field " << n;
        }
    }
}

TEST(Record, SplitFieldsFindsTheFieldsThatARecordTakes)
{
    // Texts of quotes, commas and a letter, of every length up to 70, with
    // runs of separators that overlap.
    std::uint32_t state = 12345;
    for (std::size_t size = 0; size <= 70; ++size) {
        for (int round = 0; round < 40; ++round) {
            std::string text;
            for (std::size_t i = 0; i < size; ++i) {
                // Unsigned arithmetic wraps, and the fixed start gives the same texts on every
                // run. A quote stands at two of the four places, which makes separators and
                // overlaps frequent.
                state = state * 1103515245 + 12345;
                text += "\",\"a"[(state >> 16) % 4];
            }
            std::vector<std::string_view> fields;
            cdf::split_fields(text, fields);
            std::vector<std::uint64_t> separator_starts;
            cdf::Record record = cdf::record_of_text(text, separator_starts, 1);
            for (std::size_t n = 1; n < fields.size(); ++n)
                EXPECT_EQ(record.field(static_cast<cdf::FieldNumber>(n)), fields[n - 1]) << text;
            // split_fields() gives at least one field, even for an empty text, and its last has no
            // separator behind it, so asking for it by number must throw.
            auto last = static_cast<cdf::FieldNumber>(fields.size());
            EXPECT_EQ(field_from(text, 0, last), "missing " + std::string(fields.back())) << text;
        }
    }
}

// The fields that Fields::take() takes from `text`, or the number it throws for.
std::string fields_of(std::string_view text, const std::array<cdf::FieldNumber, 3>& numbers)
{
    std::vector<std::uint64_t> separator_starts;
    try {
        std::array<std::string_view, 3> found;
        // A record from record_of_text() isn't quick, so take() gets these fields through
        // take_carefully().
        cdf::Fields({numbers.begin(), numbers.end()})
            .take(cdf::record_of_text(text, separator_starts, 1), std::span(found));
        return std::string(found[0]) + "|" + std::string(found[1]) + "|" + std::string(found[2]);
    } catch (const cdf::MissingField& missing) {
        return "missing " + std::to_string(missing.number) + ": " + std::string(missing.rest);
    }
}

TEST(Fields, AreFoundAsFieldInTheirOrderWouldFindThem)
{
    const std::string_view text = "a\",\"b\",\"c\",\"d\n";
    EXPECT_EQ(fields_of(text, {3, 2, 1}), "c|b|a");
    EXPECT_EQ(fields_of(text, {2, 0, 2}), "b||b");
    // Fields 4 and 5 are missing: the first of them in the order chosen is
    // the one reported.
    EXPECT_EQ(fields_of(text, {5, 1, 4}), "missing 5: d\n");
    EXPECT_EQ(fields_of(text, {4, 5, 1}), "missing 4: d\n");
    // Fields are asked for in ascending order, so the walk fails at 4; 6 is reported as the first
    // number in the list that is 4 or more.
    EXPECT_EQ(fields_of(text, {1, 6, 4}), "missing 6: d\n");
}

} // namespace
