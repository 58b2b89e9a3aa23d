// The tools called in-process where no shell can take them: with no command
// line at all, and out of memory at each allocation of a run in turn.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "cardroll.h"
#include "dialroll.h"
#include "mailroll.h"
#include "vcardroll.h"

namespace {

// Allocations that succeed before operator new fails; -1 for no limit.
long allocations_left = -1;

} // namespace

void* operator new(std::size_t size)
{
    if (allocations_left == 0)
        throw std::bad_alloc();
    if (allocations_left > 0)
        --allocations_left;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// The pair of the operator new above, which the compiler can't tell.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using ToolMain = int (*)(int, char*[], const cdf::RunOptions&);

struct Tool {
    const char* name;
    ToolMain main;
    std::vector<std::string> arguments; // behind the input name
    // What a wrong call writes, and the message for running out of memory.
    std::string_view usage;
    std::string_view out_of_memory;
};

// vcardroll speaks to people, with the platform's line ends.
#ifdef _WIN32
constexpr std::string_view vcardroll_out_of_memory = "vcardroll: out of memory\r\n";
#else
constexpr std::string_view vcardroll_out_of_memory = "vcardroll: out of memory\n";
#endif
constexpr std::string_view dos_out_of_memory
    = "\r\n\aError: out of memory!\r\nAbnormal program termination.\r\n\r\n";

std::vector<Tool> tools()
{
    return {
        {"mailroll", mailroll_main, {"2", "4", "3", "0", ""}, "*** This is MAILROLL", dos_out_of_memory},
        {"dialroll", dialroll_main, {"2", "3"}, "*** This is DIALROLL", dos_out_of_memory},
        {"cardroll", cardroll_main, {"+p", "2", "3"}, "*** This is CARDROLL", dos_out_of_memory},
        {"vcardroll", vcardroll_main, {"--name", "2", "--tel", "3", "--email", "4", "--note", "last"},
            "vcardroll: --name, --given or --family is required", vcardroll_out_of_memory},
    };
}

std::string temporary_path(const std::string& what)
{
    return testing::TempDir() + "cdf_tools_test_" + std::to_string(::getpid()) + "_" + what;
}

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// Runs the tool on `input`, letting `allocations` succeed (-1: all).
Ran run(const Tool& tool, const std::string& input, long allocations)
{
    std::string in_path = temporary_path("in.cdf");
    std::string out_path = temporary_path("out");
    std::string err_path = temporary_path("err");
    std::ofstream(in_path, std::ios::binary) << input;
    std::vector<std::string> words{tool.name, in_path};
    words.insert(words.end(), tool.arguments.begin(), tool.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    cdf::RunOptions options;
    options.out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    options.err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    allocations_left = allocations;
    int status = tool.main(static_cast<int>(words.size()), argv.data(), options);
    allocations_left = -1;
    ::close(options.err_fd);
    Ran ran{status, contents(out_path), contents(err_path)};
    for (const std::string& path : {in_path, out_path, err_path})
        (void)std::remove(path.c_str());
    return ran;
}

TEST(Tools, NoCommandLineAtAllGivesTheUsageText)
{
    for (const Tool& tool : tools()) {
        std::string out_path = temporary_path("out");
        cdf::RunOptions options;
        options.out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        options.err_fd = options.out_fd;
        char* argv[] = {nullptr};
        EXPECT_EQ(tool.main(0, argv, options), 1) << tool.name;
        EXPECT_NE(contents(out_path).find(tool.usage), std::string::npos) << tool.name;
        (void)std::remove(out_path.c_str());
    }
}

TEST(Tools, OutOfMemoryAnywhereIsAFailureThatKeepsTheOutput)
{
    // Output of more than one buffer, so that some is written before.
    std::string input;
    for (int i = 0; i < 5000; ++i)
        input += "D,\"" + std::to_string(i) + "\",\"Name " + std::to_string(i) + "\",\"0171 "
            + std::to_string(i) + "\",\"n" + std::to_string(i) + "@example.com\",\"\"\r\n";
    for (const Tool& tool : tools()) {
        Ran whole = run(tool, input, -1);
        ASSERT_EQ(whole.status, 0) << tool.name;
        ASSERT_GT(whole.out.size(), std::size_t{64} * 1024) << tool.name;
        // Every one of the first allocations, then ever further apart, for
        // a tool that allocates for each record.
        for (long allocations = 0;; allocations += allocations < 64 ? 1 : allocations / 8) {
            Ran ran = run(tool, input, allocations);
            if (ran.status == 0) {
                EXPECT_EQ(ran.out, whole.out) << tool.name;
                break;
            }
            EXPECT_EQ(ran.status, 1) << tool.name << ", allocation " << allocations;
            EXPECT_TRUE(ran.err.ends_with(tool.out_of_memory)) << tool.name << ", allocation " << allocations;
            EXPECT_TRUE(whole.out.starts_with(ran.out)) << tool.name << ", allocation " << allocations;
            // What was converted before is all there, flushed: the output
            // ends with a whole line, not where a buffer did.
            EXPECT_TRUE(ran.out.empty() || ran.out.ends_with("\r\n"))
                << tool.name << ", allocation " << allocations;
        }
    }
}

// A run that runs out of memory late, when all but the end is converted,
// has all of it in its output, though nothing filled the buffer to flush it:
// vcardroll, whose line buffers grow for a longer line, here the last one.
TEST(Tools, OutOfMemoryAtTheEndKeepsAllThatWasConverted)
{
    std::string input;
    for (int i = 0; i < 20; ++i)
        input += "D,\"" + std::to_string(i) + "\",\"Name " + std::to_string(i)
            + "\",\"0171\",\"n@example.com\",\"" + std::string(i == 19 ? 200 : 0, 'x') + "\"\r\n";
    std::vector<Tool> all = tools();
    const Tool& tool = all.back();
    ASSERT_STREQ(tool.name, "vcardroll");
    Ran whole = run(tool, input, -1);
    ASSERT_EQ(whole.status, 0);
    Ran last_failed{};
    for (long allocations = 0;; ++allocations) {
        Ran ran = run(tool, input, allocations);
        if (ran.status == 0)
            break;
        last_failed = ran;
    }
    EXPECT_EQ(last_failed.status, 1);
    EXPECT_FALSE(last_failed.out.empty());
    EXPECT_TRUE(whole.out.starts_with(last_failed.out));
    EXPECT_GT(last_failed.out.size(), whole.out.size() / 2);
}

} // namespace
