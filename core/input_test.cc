/*
 * Checks how Input turns bytes into records, and how Fields finds fields in them, by comparing
 * results as plain strings. The reading tests write their content to a temporary file or a pipe on
 * standard input, open an Input on it, and gather its records through for_each_record. The table
 * of cases is run at several block sizes, since where a block ends must not change a record.
 * Failures and missing fields are turned into text too, so that a mismatch prints both sides. The
 * last test holds two ways of taking a field against each other.
 */
#include "input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "described_record.h"
#include "failure.h"

namespace {

// A file that exists as long as the object does. The process number keeps test processes that run
// at once apart, and the counter keeps the files of one process apart.
class TempFile {
public:
    explicit TempFile(const std::string& content)
        : path_(testing::TempDir() + "cdf_input_test_" + std::to_string(::getpid()) + "_"
            + std::to_string(counter_++))
    {
        // Binary mode keeps CR, LF and Ctrl-Z as the test wrote them. The stream is a temporary,
        // so it is flushed and closed by the end of this statement, before an Input opens the
        // path.
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { (void)std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
};

using cdf::Reading;

std::vector<std::string> read_all(cdf::Input& input, Reading reading)
{
    std::vector<std::string> records;
    // Each text is copied into a string, because a record is valid only until the next read. The
    // vector is captured by reference, since for_each_record works on a copy of the lambda.
    cdf::for_each_record(
        input, reading, [&](const cdf::Record& record) { records.emplace_back(record.text()); });
    return records;
}

std::vector<std::string> records_of(const std::string& content, Reading reading, std::size_t block_size)
{
    // Declared before the Input, so that the Input is destroyed first and the file is removed
    // after it.
    TempFile file(content);
    cdf::Input input(file.path(), block_size);
    return read_all(input, reading);
}

using Records = std::vector<std::string>;

// The small sizes split a CR LF, a data line's start or the byte-order mark between blocks: at 2,
// the three bytes of the mark can't come in one block. Those around 1024 lie at the length where a
// long line is cut.
const std::size_t block_sizes[] = {0, 1, 2, 3, 7, 1023, 1024, 1025, cdf::Input::default_block_size};

struct ReadCase {
    const char* what;
    // A std::string rather than a literal's pointer, so that a case can hold NUL bytes.
    std::string content;
    Reading reading;
    Records expected;
};

// Some literals are split after a \x escape because the escape takes every hex digit that follows:
// the D of "Da" would otherwise become part of \xBF.
std::vector<ReadCase> read_cases()
{
    const std::string long_line = std::string(1030, 'x');
    // Neighbouring letters differ here, so a cut one place off shows, which it would not in
    // long_line.
    std::string numbered;
    for (int i = 1; i <= 1030; ++i)
        numbered += static_cast<char>('a' + i % 26);
    // A record holds at most 1023 bytes, line feed included. When dropping, D and 1030 letters
    // give letters 0 to 1022; the next read drops letter 1023 and gives the rest from 1024 on.
    // With exactly 1023 letters behind the D, only the line feed is left over: it is dropped as a
    // first character, and the next line comes whole, its D kept. A data line's remainder is
    // passed over instead.
    return {
        {"empty input", "", Reading::drop_first, {}},
        {"empty input, keeping", "", Reading::keep_first, {}},
        {"drops the first character", "Dab\nDcd\n", Reading::drop_first, {"ab\n", "cd\n"}},
        {"keeps the first character", "Dab\nDcd\n", Reading::keep_first, {"Dab\n", "Dcd\n"}},
        {"CR LF and a CR inside a line", "Da\r\nD\rb\r\n", Reading::drop_first, {"a\n", "b\n"}},
        {"a CR right before the CR LF", "Da\r\r\nDb\r\n\r\r\n", Reading::keep_first, {"Da\n", "Db\n", "\n"}},
        {"Ctrl-Z ends the last line", "Da\r\nDb\x1a", Reading::drop_first, {"a\n", "b"}},
        {"Ctrl-Z in the middle",
            "Da\nD\x1a"
            "b\nDc\n",
            Reading::drop_first, {"a\n"}},
        {"a lone Ctrl-Z", "\x1a", Reading::keep_first, {}},
        {"an empty line takes the next line whole", "Dx\n\nDaSbS\n", Reading::drop_first, {"x\n", "DaSbS\n"}},
        {"a last line of one character", "Dx\nD", Reading::drop_first, {"x\n"}},
        {"a last line that is empty", "Dx\n\n", Reading::drop_first, {"x\n"}},
        {"a last line of one character, keeping", "Dx\nD", Reading::keep_first, {"Dx\n", "D"}},
        {"no line feed at the end", "Dab", Reading::drop_first, {"ab"}},
        {"NUL bytes are ordinary", std::string("D\0a\n", 4), Reading::drop_first, {std::string("\0a\n", 3)}},
        {"a line of more than 1024 characters, dropping", std::string("D") + numbered + "\n",
            Reading::drop_first, {numbered.substr(0, 1023), numbered.substr(1024) + "\n"}},
        {"a line of more than 1023 characters, keeping", numbered + "\n", Reading::keep_first,
            {numbered.substr(0, 1023), numbered.substr(1023) + "\n"}},
        {"a line of exactly 1024 characters, dropping",
            std::string("D") + long_line.substr(0, 1023) + "\nDnext\n", Reading::drop_first,
            {long_line.substr(0, 1023), "Dnext\n"}},
        {"a line of exactly 1023 characters, keeping", long_line.substr(0, 1022) + "\nDb\n",
            Reading::keep_first, {long_line.substr(0, 1022) + "\n", "Db\n"}},
        {"CRs do not count towards the limit", std::string("D") + std::string(1022, 'y') + "\r\r\r\n",
            Reading::drop_first, {std::string(1022, 'y') + "\n"}},
        {"a byte-order mark at the start is not data",
            "\xEF\xBB\xBF"
            "Da\n\xEF\xBB\xBF"
            "Db\n",
            Reading::keep_first,
            {"Da\n",
                "\xEF\xBB\xBF"
                "Db\n"}},
        {"a byte-order mark alone", "\xEF\xBB\xBF", Reading::drop_first, {}},
        {"the start of a byte-order mark is data",
            "\xEF\xBB"
            "D\n",
            Reading::keep_first,
            {"\xEF\xBB"
             "D\n"}},
        {"a CR inside a byte-order mark makes it data", "\xEF\r\xBB\xBF\n", Reading::keep_first,
            {"\xEF\xBB\xBF\n"}},
        {"data lines: only lines that begin with D,\"", "D,\"a\ncontinued note\n\nD,\"b\r\nx\nD",
            Reading::data_lines, {",\"a\n", ",\"b\n"}},
        {"data lines: note lines that begin with D are none",
            "D,\"1\nDallas TX\"\nD\nD,\nD,x\nD\"y\nDE\"\nD,\"2\nD,", Reading::data_lines,
            {",\"1\n", ",\"2\n"}},
        {"data lines: CRs before and inside a data line's start are dropped",
            "\rD,\"a\r\n\r\rD\r,\r\"b\r\r\n\rDallas\r\nD\r\r\n", Reading::data_lines, {",\"a\n", ",\"b\n"}},
        {"data lines: no empty line joins the next", "D,\"x\n\nD,\"aSbS\n", Reading::data_lines,
            {",\"x\n", ",\"aSbS\n"}},
        {"data lines: the rest of a long line is passed over",
            std::string("D,\"") + numbered + "\nD,\"next\n" + numbered + "\nD,\"last", Reading::data_lines,
            {(",\"" + numbered).substr(0, 1023), ",\"next\n", ",\"last"}},
        {"data lines: a line of exactly 1024 characters",
            std::string("D,\"") + long_line.substr(0, 1021) + "\nD,\"b\n", Reading::data_lines,
            {",\"" + long_line.substr(0, 1021), ",\"b\n"}},
        {"data lines after a byte-order mark",
            "\xEF\xBB\xBF"
            "D,\"a\n",
            Reading::data_lines, {",\"a\n"}},
    };
}

TEST(ReadRecord, SameRecordsAtEveryBlockSize)
{
    for (const ReadCase& c : read_cases())
        for (std::size_t block_size : block_sizes)
            EXPECT_EQ(records_of(c.content, c.reading, block_size), c.expected)
                << c.what << ", block size " << block_size;
}

TEST(ReadRecord, ManyLinesAcrossBlocks)
{
    // About 176,000 bytes in all, so that even the default block size needs several blocks. The
    // line length varies with i, which moves the block ends to different places within a line.
    std::string content;
    Records expected;
    for (int i = 0; i < 5000; ++i) {
        std::string line = "\"";
        line.append(std::to_string(i)).append("\",\"").append(static_cast<std::size_t>(i % 50), 'z');
        content.append("D").append(line).append("\r\n");
        expected.push_back(line + "\n");
    }
    for (std::size_t block_size : {std::size_t{7}, std::size_t{1000}, cdf::Input::default_block_size})
        EXPECT_EQ(records_of(content, Reading::drop_first, block_size), expected)
            << "block size " << block_size;
}

TEST(ReadRecord, DataLinesCountEveryLine)
{
    // The fourth line is far longer than a record but must count once, so the last line is number
    // 5. Block size 7 brings it in over many refills.
    TempFile file(std::string("D,\"a\nnote\n\n") + "D,\"" + std::string(3000, 'D') + "\nD,\"b\n");
    cdf::Input input(file.path(), 7);
    std::vector<std::int64_t> numbers;
    cdf::for_each_record(
        input, Reading::data_lines, [&](const cdf::Record& record) { numbers.push_back(record.number()); });
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 4, 5}));
}

TEST(Input, RewindReadsFromTheStartAgain)
{
    // The rewind must also undo the end that Ctrl-Z set, or the second reading would give nothing.
    TempFile file("Da\nDb\x1a"
                  "c");
    cdf::Input input(file.path(), 2);
    EXPECT_EQ(read_all(input, Reading::drop_first), (Records{"a\n", "b"}));
    input.rewind();
    EXPECT_EQ(read_all(input, Reading::drop_first), (Records{"a\n", "b"}));
}

#ifndef _WIN32
// Standard input as a pipe that holds `content`.
class PipedStandardInput {
public:
    // Keeps a duplicate of the real standard input, which the destructor puts back. The object
    // must outlive the Input that reads "-", so tests declare it first.
    explicit PipedStandardInput(const std::string& content) : saved_(::dup(STDIN_FILENO))
    {
        int ends[2];
        // EXPECT rather than ASSERT, which returns from the function and so can't be used in a
        // constructor.
        EXPECT_EQ(::pipe(ends), 0);
        // Nothing reads the pipe yet, so the content must fit in its buffer or this write blocks
        // forever. The write end is closed afterwards, here and as standard input's source, so
        // that the reader meets the end of the input.
        EXPECT_EQ(::write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    ~PipedStandardInput()
    {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor twice.
    PipedStandardInput(const PipedStandardInput&) = delete;
    PipedStandardInput& operator=(const PipedStandardInput&) = delete;

private:
    int saved_;
};

TEST(Input, APipeIsRewoundFromItsCopy)
{
    PipedStandardInput pipe("\xEF\xBB\xBF"
                            "Da\nDb\x1a"
                            "c");
    cdf::Input input("-", 3);
    // Must come before the first read, since bytes already taken from a pipe can't be had again.
    input.keep_for_rewind();
    EXPECT_EQ(read_all(input, Reading::drop_first), (Records{"a\n", "b"}));
    input.rewind();
    // The copy goes through the same rules as the pipe did: the byte-order mark is left out and
    // Ctrl-Z ends the input once more.
    EXPECT_EQ(read_all(input, Reading::drop_first), (Records{"a\n", "b"}));
}

TEST(Input, APipeWithoutACopyCantBeRewound)
{
    PipedStandardInput pipe("Da\n");
    cdf::Input input("-");
    EXPECT_EQ(read_all(input, Reading::drop_first), (Records{"a\n"}));
    EXPECT_THROW(input.rewind(), cdf::Failure);
}
#endif

// Gives the message of the Failure that the action throws, or "no failure" when it returns, which
// then shows up in the comparison. Another type of exception passes through and fails the test.
std::string failure_message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const cdf::Failure& failure) {
        return failure.message;
    }
    return "no failure";
}

TEST(Input, FailuresNameTheFile)
{
    EXPECT_EQ(failure_message([] { cdf::Input("no/such/file"); }),
        "\n\aError opening input file \"no/such/file\"!\nAbnormal program termination.\n\n");
    EXPECT_EQ(failure_message([] { cdf::Input("."); }),
        "\n\aError opening input file \".\"!\nAbnormal program termination.\n\n");
#ifdef __linux__
    // Reading the start of the process's own memory fails after the open.
    EXPECT_EQ(failure_message([] {
        cdf::Input input("/proc/self/mem");
        input.next_record(Reading::keep_first);
    }),
        "\n\aError reading input file \"/proc/self/mem\"!\nAbnormal program termination.\n\n");
#endif
}

} // namespace

namespace {

// Field `n` of a record, as its Fields walk takes it, or " missing N REST".
std::string walked_field(const cdf::Record& record, cdf::FieldNumber n)
{
    try {
        // The views that take() stores point into the record's text, so the result is copied
        // before it is returned.
        std::array<std::string_view, 1> found;
        cdf::Fields({n}).take(record, std::span(found));
        return std::string(found[0]);
    } catch (const cdf::MissingField& missing) {
        return cdf_test::described(missing);
    }
}

// The same by the rule, a separator at a time.
std::string rule_field(std::string_view text, cdf::FieldNumber n)
{
    try {
        return std::string(cdf::cdf_field(text, n));
    } catch (const cdf::MissingField& missing) {
        return cdf_test::described(missing);
    }
}

} // namespace

// The quick walk of the record loop against the rule, for every field number
// from 1 to 400 on lines of up to the most separators a read can hold, 340,
// around which the walk's bound lies; the line of 341 is read in two.
TEST(Fields, TheQuickWalkTakesEveryFieldAsTheRuleDoes)
{
    std::string content;
    // A fixed seed gives the same lines in every run, so a failure can be repeated.
    std::uint32_t seed = 1;
    for (std::size_t separators : {0, 1, 2, 63, 100, 200, 300, 337, 338, 339, 340, 341}) {
        std::string line = "D";
        // The letters that still fit beside the line feed and the separators: for 340 separators
        // of 3 bytes, 1023 - 1 - 1020 leaves 2.
        std::size_t room = cdf::record_max - 1 - separators * cdf::separator.size();
        for (std::size_t i = 0; i < separators; ++i) {
            seed = seed * 1103515245 + 12345;
            // Bit 16 decides, as the lowest bits of such a generator repeat after a few steps; bit
            // 0 merely alternates. Where no letter is added, two separators stand side by side
            // with an empty field between them.
            if (room > 0 && seed >> 16 & 1) {
                line += 'a';
                --room;
            }
            line += cdf::separator;
        }
        content += line + "\n";
    }
    TempFile file(content);
    // Numbers beyond a record's last field are included, where both ways must report the field
    // missing with the same description.
    for (cdf::FieldNumber n = 1; n <= 400; ++n) {
        cdf::Input input(file.path());
        std::size_t records = 0;
        cdf::for_each_record(input, Reading::drop_first, [&](const cdf::Record& record) {
            EXPECT_EQ(walked_field(record, n), rule_field(record.text(), n))
                << "field " << n << " of record " << record.number();
            ++records;
        });
        // Twelve lines, the last of them read in two, make 13 records. Without this count, an
        // input that gave no records would pass; ASSERT ends the test at the first wrong count
        // instead of repeating it for each field number.
        ASSERT_EQ(records, 13u);
    }
}
