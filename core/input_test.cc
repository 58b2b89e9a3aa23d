#include "input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "failure.h"

namespace {

using cdf::cdf_read_record;

class TempFile {
public:
    explicit TempFile(const std::string& content)
        : path_(testing::TempDir() + "cdf_input_test_" + std::to_string(::getpid()) + "_"
            + std::to_string(counter_++))
    {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { (void)std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    static inline int counter_ = 0;
    std::string path_;
};

std::vector<std::string> read_all(cdf::Input& input, bool keep_first)
{
    std::vector<std::string> records;
    while (auto record = cdf_read_record(input, keep_first))
        records.emplace_back(*record);
    return records;
}

std::vector<std::string> records_of(const std::string& content, bool keep_first, std::size_t block_size)
{
    TempFile file(content);
    cdf::Input input(file.path(), block_size);
    return read_all(input, keep_first);
}

using Records = std::vector<std::string>;

const std::size_t block_sizes[] = {0, 1, 2, 3, 7, 1023, 1024, 1025, cdf::Input::default_block_size};

struct ReadCase {
    const char* what;
    std::string content;
    bool keep_first;
    Records expected;
};

std::vector<ReadCase> read_cases()
{
    const std::string long_line = std::string(1030, 'x');
    std::string numbered;
    for (int i = 1; i <= 1030; ++i)
        numbered += static_cast<char>('a' + i % 26);
    return {
        {"empty input", "", false, {}},
        {"empty input, keeping", "", true, {}},
        {"drops the first character", "Dab\nDcd\n", false, {"ab\n", "cd\n"}},
        {"keeps the first character", "Dab\nDcd\n", true, {"Dab\n", "Dcd\n"}},
        {"CR LF and a CR inside a line", "Da\r\nD\rb\r\n", false, {"a\n", "b\n"}},
        {"Ctrl-Z ends the last line", "Da\r\nDb\x1a", false, {"a\n", "b"}},
        {"Ctrl-Z in the middle",
            "Da\nD\x1a"
            "b\nDc\n",
            false, {"a\n"}},
        {"a lone Ctrl-Z", "\x1a", true, {}},
        {"an empty line takes the next line whole", "Dx\n\nDaSbS\n", false, {"x\n", "DaSbS\n"}},
        {"a last line of one character", "Dx\nD", false, {"x\n"}},
        {"a last line that is empty", "Dx\n\n", false, {"x\n"}},
        {"a last line of one character, keeping", "Dx\nD", true, {"Dx\n", "D"}},
        {"no line feed at the end", "Dab", false, {"ab"}},
        {"NUL bytes are ordinary", std::string("D\0a\n", 4), false, {std::string("\0a\n", 3)}},
        {"a line of more than 1024 characters, dropping", std::string("D") + numbered + "\n", false,
            {numbered.substr(0, 1023), numbered.substr(1024) + "\n"}},
        {"a line of more than 1023 characters, keeping", numbered + "\n", true,
            {numbered.substr(0, 1023), numbered.substr(1023) + "\n"}},
        {"a line of exactly 1024 characters, dropping",
            std::string("D") + long_line.substr(0, 1023) + "\nDnext\n", false,
            {long_line.substr(0, 1023), "Dnext\n"}},
        {"a line of exactly 1023 characters, keeping", long_line.substr(0, 1022) + "\nDb\n", true,
            {long_line.substr(0, 1022) + "\n", "Db\n"}},
        {"CRs do not count towards the limit", std::string("D") + std::string(1022, 'y') + "\r\r\r\n", false,
            {std::string(1022, 'y') + "\n"}},
    };
}

TEST(ReadRecord, SameRecordsAtEveryBlockSize)
{
    for (const ReadCase& c : read_cases())
        for (std::size_t block_size : block_sizes)
            EXPECT_EQ(records_of(c.content, c.keep_first, block_size), c.expected)
                << c.what << ", block size " << block_size;
}

TEST(ReadRecord, ManyLinesAcrossBlocks)
{
    std::string content;
    Records expected;
    for (int i = 0; i < 5000; ++i) {
        std::string line = "\"";
        line.append(std::to_string(i)).append("\",\"").append(static_cast<std::size_t>(i % 50), 'z');
        content.append("D").append(line).append("\r\n");
        expected.push_back(line + "\n");
    }
    for (std::size_t block_size : {std::size_t{7}, std::size_t{1000}, cdf::Input::default_block_size})
        EXPECT_EQ(records_of(content, false, block_size), expected) << "block size " << block_size;
}

TEST(Input, RewindReadsFromTheStartAgain)
{
    TempFile file("Da\nDb\x1a"
                  "c");
    cdf::Input input(file.path(), 2);
    EXPECT_EQ(read_all(input, false), (Records{"a\n", "b"}));
    input.rewind();
    EXPECT_EQ(read_all(input, false), (Records{"a\n", "b"}));
}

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
        input.at_end();
    }),
        "\n\aError reading input file \"/proc/self/mem\"!\nAbnormal program termination.\n\n");
#endif
}

} // namespace
