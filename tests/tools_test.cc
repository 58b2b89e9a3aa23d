// The tools called in-process where no shell can take them: with no command
// line at all, out of memory at each allocation of a run in turn, and with
// each system call of its output failing in turn, where the C library's
// calls can be stood in for (a program linked to it at run time:
// CDF_SYSTEM_CALL_FAULTS).

#include <fcntl.h>
#include <unistd.h>
#ifdef CDF_SYSTEM_CALL_FAULTS
#include <dirent.h>
#include <dlfcn.h>
#endif

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "cardroll.h"
#include "dialroll.h"
#include "mailroll.h"
#include "vcardroll.h"

namespace {

// Allocations that succeed before operator new fails; -1 for no limit.
long allocations_left = -1;

#ifdef CDF_SYSTEM_CALL_FAULTS
// The system calls of a run's output that fail on purpose: the making of
// its new file, a write but to standard error, fsync, the rename onto the
// file replaced, and the closing of a descriptor open for writing. The
// calls stand in for the C library's, which they call but for the one
// that fails; they count while `counting`.
enum class Call { make, write, fsync, rename, close };
struct Faults {
    bool counting = false;
    std::array<long, 5> made{};
    Call failing = Call::make;
    long fail_at = 0; // 1 for the first call of that kind; 0 for none
    // Standard error, and the test's own end of a pipe.
    std::array<int, 2> spared_fds = {2, -1};
    // Whether fchmod fails as on a file system that keeps no modes (FAT).
    bool no_modes = false;
};
Faults faults;

bool fails(Call call)
{
    if (!faults.counting)
        return false;
    long made = ++faults.made[static_cast<std::size_t>(call)];
    return call == faults.failing && made == faults.fail_at;
}

// Whether `fd` is one whose calls never fail: standard error, or the
// test's own end of a pipe.
bool spared(int fd)
{
    return fd == faults.spared_fds[0] || fd == faults.spared_fds[1];
}

template <class Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}
#endif

} // namespace

#ifdef CDF_SYSTEM_CALL_FAULTS
extern "C" int mkostemp(char* name, int flags)
{
    if (fails(Call::make)) {
        errno = EACCES;
        return -1;
    }
    static auto real = next<int (*)(char*, int)>("mkostemp");
    return real(name, flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    if (!spared(fd) && fails(Call::write)) {
        errno = ENOSPC;
        return -1;
    }
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return real(fd, data, size);
}

extern "C" int fsync(int fd)
{
    if (fails(Call::fsync)) {
        errno = EIO;
        return -1;
    }
    static auto real = next<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to)
{
    if (fails(Call::rename)) {
        errno = EIO;
        return -1;
    }
    static auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int fchmod(int fd, mode_t mode)
{
    if (faults.counting && faults.no_modes) {
        errno = ENOSYS;
        return -1;
    }
    static auto real = next<int (*)(int, mode_t)>("fchmod");
    return real(fd, mode);
}

extern "C" int close(int fd)
{
    static auto real = next<int (*)(int)>("close");
    int flags = ::fcntl(fd, F_GETFL);
    bool writes = flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && !spared(fd);
    if (writes && fails(Call::close)) {
        // The descriptor is closed all the same, as the system closes it.
        real(fd);
        errno = EIO;
        return -1;
    }
    return real(fd);
}
#endif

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
    // What the message of a failure holds.
    std::string_view failed;
};

// vcardroll speaks to people, with the platform's line ends.
#ifdef _WIN32
constexpr std::string_view vcardroll_out_of_memory = "vcardroll: out of memory\r\n";
#else
constexpr std::string_view vcardroll_out_of_memory = "vcardroll: out of memory\n";
#endif
constexpr std::string_view dos_out_of_memory
    = "\r\n\aError: out of memory!\r\nAbnormal program termination.\r\n\r\n";
constexpr std::string_view dos_failed = "Abnormal program termination.";

std::vector<Tool> tools()
{
    return {
        {"mailroll", mailroll_main, {"2", "4", "3", "0", ""}, "*** This is MAILROLL", dos_out_of_memory,
            dos_failed},
        {"dialroll", dialroll_main, {"2", "3"}, "*** This is DIALROLL", dos_out_of_memory, dos_failed},
        {"cardroll", cardroll_main, {"+p", "2", "3"}, "*** This is CARDROLL", dos_out_of_memory, dos_failed},
        {"vcardroll", vcardroll_main, {"--name", "2", "--tel", "3", "--email", "4", "--note", "last"},
            "vcardroll: --name, --given or --family is required", vcardroll_out_of_memory, "vcardroll: "},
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

// Where a run's input comes from: a file, or a pipe on standard input.
enum class From { file, pipe };

// Runs the tool on `input`, letting `allocations` succeed (-1: all); with
// -o `output` where one is given.
Ran run(const Tool& tool, const std::string& input, long allocations, const std::string& output = "",
    From from = From::file)
{
    std::string in_path = temporary_path("in.cdf");
    std::string out_path = temporary_path("out");
    std::string err_path = temporary_path("err");
    std::ofstream(in_path, std::ios::binary) << input;
    std::vector<std::string> words{tool.name};
    if (!output.empty())
        words.insert(words.end(), {"-o", output});
    words.push_back(from == From::pipe ? "-" : in_path);
    words.insert(words.end(), tool.arguments.begin(), tool.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    cdf::RunOptions options;
    options.out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    options.err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
#ifdef CDF_SYSTEM_CALL_FAULTS
    // The input through a pipe on standard input, which a thread fills.
    int standard_input = -1;
    int feed_fd = -1;
    std::thread feeder;
    if (from == From::pipe) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        standard_input = ::dup(0);
        ::dup2(ends[0], 0);
        ::close(ends[0]);
        feed_fd = ends[1];
        feeder = std::thread([&input, feed_fd] {
            for (std::size_t at = 0; at < input.size();) {
                ssize_t written = ::write(feed_fd, input.data() + at, input.size() - at);
                if (written <= 0)
                    break;
                at += static_cast<std::size_t>(written);
            }
            ::close(feed_fd);
        });
    }
    faults.spared_fds = {options.err_fd, feed_fd};
    faults.made = {};
    faults.counting = true;
#endif
    allocations_left = allocations;
    int status = tool.main(static_cast<int>(words.size()), argv.data(), options);
    allocations_left = -1;
#ifdef CDF_SYSTEM_CALL_FAULTS
    faults.counting = false;
    if (from == From::pipe) {
        // A run that ended early reads no further: the feeder's writes fail.
        ::dup2(standard_input, 0);
        ::close(standard_input);
        feeder.join();
    }
#endif
    ::close(options.err_fd);
    Ran ran{status, contents(out_path), contents(err_path)};
    for (const std::string& path : {in_path, out_path, err_path})
        (void)std::remove(path.c_str());
    return ran;
}

// An export of `count` records, each with a name, a phone and an e-mail
// address of its own.
std::string contacts(int count)
{
    std::string input;
    for (int i = 0; i < count; ++i)
        input += "D,\"" + std::to_string(i) + "\",\"Name " + std::to_string(i) + "\",\"0171 "
            + std::to_string(i) + "\",\"n" + std::to_string(i) + "@example.com\",\"\"\r\n";
    return input;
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
    std::string input = contacts(5000);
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
// vcardroll, whose room for an e-mail field's addresses grows for the last
// contact, the one with three.
TEST(Tools, OutOfMemoryAtTheEndKeepsAllThatWasConverted)
{
    std::string input;
    for (int i = 0; i < 20; ++i)
        input += "D,\"" + std::to_string(i) + "\",\"Name " + std::to_string(i) + "\",\"0171\",\""
            + (i == 19 ? "a@example.com, b@example.com, c@example.com" : "n@example.com") + "\",\"\"\r\n";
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

#ifdef CDF_SYSTEM_CALL_FAULTS
// The names in the folder of `path` that begin as the new file of -o
// `path` does, .NAME.
std::vector<std::string> new_files_beside(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    std::string folder = path.substr(0, slash + 1);
    std::string prefix(".");
    prefix.append(path, slash + 1).append(".");
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(listing))
            if (std::string_view(entry->d_name).starts_with(prefix))
                names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

// Each system call of -o's output that fails, each call of each kind in
// turn, ends the run with status 1 and its message, leaves the file as it
// was and no new file beside it.
TEST(Tools, EveryFailingCallOfTheOutputIsAFailureThatKeepsTheFile)
{
    std::string input = contacts(3000);
    std::string target = temporary_path("target");
    for (const Tool& tool : tools()) {
        std::ofstream(target, std::ios::binary) << "as it was\n";
        faults.fail_at = 0;
        Ran whole = run(tool, input, -1, target);
        ASSERT_EQ(whole.status, 0) << tool.name;
        std::array<long, 5> made = faults.made;
        for (Call call : {Call::make, Call::write, Call::fsync, Call::rename, Call::close}) {
            long calls = made[static_cast<std::size_t>(call)];
            EXPECT_GT(calls, 0) << tool.name << ", call " << static_cast<int>(call);
            for (long at = 1; at <= calls; ++at) {
                std::ofstream(target, std::ios::binary) << "as it was\n";
                faults.failing = call;
                faults.fail_at = at;
                Ran ran = run(tool, input, -1, target);
                std::string where = std::string(tool.name) + ", call "
                    + std::to_string(static_cast<int>(call)) + " number " + std::to_string(at);
                EXPECT_EQ(ran.status, 1) << where;
                EXPECT_NE(ran.err.find(tool.failed), std::string::npos) << where << ": " << ran.err;
                EXPECT_EQ(contents(target), "as it was\n") << where;
                EXPECT_TRUE(new_files_beside(target).empty()) << where;
            }
        }
        faults.fail_at = 0;
    }
    (void)std::remove(target.c_str());
}

// On a file system that keeps no modes, -o writes its file all the same,
// a new one and one that replaces another.
TEST(Tools, AFileSystemWithoutModesIsNoFailure)
{
    std::string input = "D,\"1\",\"Anna\",\"0171\",\"a@example.com\",\"\"\r\n";
    std::string target = temporary_path("target");
    faults.no_modes = true;
    for (const Tool& tool : tools()) {
        for (bool replaces : {false, true}) {
            (void)std::remove(target.c_str());
            if (replaces)
                std::ofstream(target, std::ios::binary) << "as it was\n";
            Ran ran = run(tool, input, -1, target);
            EXPECT_EQ(ran.status, 0) << tool.name << ": " << ran.err;
            EXPECT_NE(contents(target), "as it was\n") << tool.name;
            EXPECT_FALSE(contents(target).empty()) << tool.name;
        }
    }
    faults.no_modes = false;
    (void)std::remove(target.c_str());
}

// Each write of the copy that a tool keeps of a pipe, which it reads twice,
// fails in turn: status 1 and its message.
TEST(Tools, EveryFailingWriteOfAPipesCopyIsAFailure)
{
    // The feeder's write to a pipe that a failed run no longer reads.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    std::string input = contacts(3000);
    for (const Tool& tool : tools()) {
        if (tool.name != std::string_view("mailroll") && tool.name != std::string_view("vcardroll"))
            continue;
        faults.fail_at = 0;
        Ran whole = run(tool, input, -1, "", From::pipe);
        ASSERT_EQ(whole.status, 0) << tool.name;
        long writes = faults.made[static_cast<std::size_t>(Call::write)];
        EXPECT_GT(writes, 1) << tool.name;
        for (long at = 1; at <= writes; ++at) {
            faults.failing = Call::write;
            faults.fail_at = at;
            Ran ran = run(tool, input, -1, "", From::pipe);
            EXPECT_EQ(ran.status, 1) << tool.name << ", write " << at;
            EXPECT_NE(ran.err.find(tool.failed), std::string::npos)
                << tool.name << ", write " << at << ": " << ran.err;
        }
        faults.fail_at = 0;
    }
}
#endif

} // namespace
