/*
 * Feeds tables of words to the command-line parser and compares what comes back. parse puts a
 * program name in front, builds a writable argv from the words and copies the result into a
 * Parsed, which owns its strings, compares whole and prints itself when a case fails.
 */
#include "command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cdf::Request;

struct Parsed {
    bool known;
    Request request;
    bool data_lines;
    std::vector<std::string> operands;
    bool operator==(const Parsed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Parsed& parsed)
{
    out << (parsed.known ? "known" : "unknown") << " request " << static_cast<int>(parsed.request)
        << (parsed.data_lines ? " -d" : "");
    for (const std::string& operand : parsed.operands)
        out << " [" << operand << "]";
    return out;
}

Parsed parse(std::vector<std::string> words)
{
    // Done before the pointers are taken, since an insertion moves the strings and would leave
    // argv pointing at old places.
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    argv.reserve(words.size());
    // data() points to text that ends in a NUL, as argv needs, and stays valid while words is
    // unchanged.
    for (std::string& word : words)
        argv.push_back(word.data());
    auto command = cdf::parse_command(static_cast<int>(argv.size()), argv.data());
    // A refusal gets fixed values in the other members, so that it compares equal to the table's
    // unknown.
    if (!command)
        return {false, Request::convert, false, {}};
    // The operands are copied to strings here, before words and the text they point to go away.
    return {
        true, command->request, command->data_lines, {command->operands.begin(), command->operands.end()}};
}

TEST(ParseCommand, OptionsComeBeforeTheOperands)
{
    const Parsed unknown{false, Request::convert, false, {}};
    struct Case {
        std::vector<std::string> words;
        Parsed expected;
    };
    // No words at all still make an argc of 1, which is a convert with no operands; -d behind an
    // operand is an operand itself, and -dd isn't read as two -d.
    const Case cases[] = {
        {{"in.cdf", "2", "-d"}, {true, Request::convert, false, {"in.cdf", "2", "-d"}}},
        {{"-d", "in.cdf", "2"}, {true, Request::convert, true, {"in.cdf", "2"}}},
        {{"--data-lines", "-", "-3"}, {true, Request::convert, true, {"-", "-3"}}},
        {{"--", "-d", "2"}, {true, Request::convert, false, {"-d", "2"}}},
        {{"-d", "--", "--"}, {true, Request::convert, true, {"--"}}},
        {{}, {true, Request::convert, false, {}}},
        {{"--help"}, {true, Request::help, false, {}}},
        {{"--version"}, {true, Request::version, false, {}}},
        {{"--fields", "in.cdf"}, {true, Request::list_fields, false, {"in.cdf"}}},
        {{"--fields", "-"}, {true, Request::list_fields, false, {"-"}}},
        {{"-h"}, {true, Request::help, false, {}}},
        {{"--fields", "--help"}, {true, Request::list_fields, false, {"--help"}}},
        {{"-d", "--fields", "in.cdf"}, unknown},
        {{"--fields", "in.cdf", "-d"}, unknown},
        {{"--", "--fields", "in.cdf"}, {true, Request::convert, false, {"--fields", "in.cdf"}}},
        {{"-h", "in.cdf"}, unknown},
        {{"--fields"}, unknown},
        {{"--fields", "a", "b"}, unknown},
        {{"--fields", "a", "--fields", "b"}, unknown},
        {{"--help", "in.cdf"}, unknown},
        {{"--version", "1", "2"}, unknown},
        {{"-x", "in.cdf"}, unknown},
        {{"-dd", "in.cdf"}, unknown},
        {{"-5", "in.cdf"}, unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.words), c.expected) << testing::PrintToString(c.words);
}

TEST(ParseCommand, NoCommandLineAtAll)
{
    char* argv[] = {nullptr};
    EXPECT_FALSE(cdf::parse_command(0, argv));
}

} // namespace
