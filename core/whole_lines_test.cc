/*
 * Writes each case's bytes to a temporary file, reads them back through WholeLines and compares
 * the lines and the three line figures with those expected. Every case runs at several block
 * sizes, since where a block ends must not change the result.
 */
#include "whole_lines.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<std::string> lines;
    std::int64_t cr_line_end_line = 0;
    std::int64_t ctrl_z_line = 0;
    std::int64_t lines_behind_ctrl_z = 0;
};

Read read_whole_lines(const std::string& content, std::size_t block_size)
{
    // The process id keeps test processes running at the same time from writing to one another's
    // file.
    std::string path = testing::TempDir() + "cdf_whole_lines_test_" + std::to_string(::getpid());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Input opens it.
    std::ofstream(path, std::ios::binary) << content;
    Read read;
    {
        cdf::Input input(path, block_size);
        cdf::WholeLines lines(input);
        for (std::string_view line; lines.next(line);) {
            // Copied, since the view is valid only until the next call.
            read.lines.emplace_back(line);
            EXPECT_EQ(lines.number(), static_cast<std::int64_t>(read.lines.size()));
        }
        read.cr_line_end_line = lines.cr_line_end_line();
        read.ctrl_z_line = lines.ctrl_z_line();
        // Has to come last, as it reads on to the end of the input.
        read.lines_behind_ctrl_z = lines.count_lines_behind_ctrl_z();
    }
    (void)std::remove(path.c_str());
    return read;
}

struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
    // A case that leaves these numbers out expects 0.
    std::int64_t cr_line_end_line = 0;
    std::int64_t ctrl_z_line = 0;
    std::int64_t lines_behind_ctrl_z = 0;
};

TEST(WholeLines, ReadsLinesWholeInTheDosConventionWhateverTheBlockSize)
{
    const std::string long_line(5000, 'x');
    const Case cases[] = {
        {"LF and CR LF line ends", "a\nb\r\nc", {"a", "b", "c"}},
        {"a CR inside a line is dropped", "a\rb\r\r\n", {"ab"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"a line longer than any block", "D,\"" + long_line + "\r\nnext\n", {"D,\"" + long_line, "next"}},
        {"a byte-order mark is passed over at the start alone",
            "\xEF\xBB\xBF"
            "D,\"1\n\xEF\xBB\xBF\n",
            {"D,\"1", "\xEF\xBB\xBF"}},
        {"lines that end with a CR alone", "x\nx\rD,\"1\rD,\"2\r", {"x", "xD,\"1D,\"2"}, 2},
        {"a CR before a line that is no data line", "x\rDallas\r\n", {"xDallas"}},
        {"a Ctrl-Z ends the input",
            "a\nb\x1A"
            "c\nd\n\ne",
            {"a", "b"}, 0, 2, 4},
        {"a Ctrl-Z with only line ends behind it", "a\n\x1A\r\n\n", {"a"}, 0, 2, 0},
        {"a Ctrl-Z at the very end", "a\nb\x1A", {"a", "b"}, 0, 2, 0},
        {"no line at all", "", {}},
    };
    for (const Case& each : cases) {
        // Small sizes let a CR LF, the byte-order mark or a Ctrl-Z fall across or beside a block's
        // end; 65536 is larger than any content here.
        for (std::size_t block_size : {1, 2, 3, 7, 64, 65536}) {
            SCOPED_TRACE(std::string(each.what) + ", block size " + std::to_string(block_size));
            Read read = read_whole_lines(each.content, block_size);
            EXPECT_EQ(read.lines, each.lines);
            EXPECT_EQ(read.cr_line_end_line, each.cr_line_end_line);
            EXPECT_EQ(read.ctrl_z_line, each.ctrl_z_line);
            EXPECT_EQ(read.lines_behind_ctrl_z, each.lines_behind_ctrl_z);
        }
    }
}

} // namespace
