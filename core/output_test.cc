/*
 * Checks the bytes that Output and Line produce and how a write error is reported. The first two
 * tests send their output through a pipe and repeat at several buffer capacities, so that flushes
 * and growth fall at different places while the result must stay the same. The last writes to a
 * device that is always full.
 */
#include "output.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "failure.h"

namespace {

std::string written(const std::function<void(cdf::Output&)>& write, std::size_t capacity)
{
    int pipe_fds[2];
#ifdef _WIN32
    EXPECT_EQ(_pipe(pipe_fds, 1 << 16, _O_BINARY), 0);
#else
    EXPECT_EQ(::pipe(pipe_fds), 0);
#endif
    {
        cdf::Output out(pipe_fds[1], capacity);
        write(out);
        // Closing the write end lets the reads below reach an end of file. Nothing reads before
        // this, so what a test writes must fit in the pipe.
        out.close();
    }
    std::string bytes;
    char chunk[256];
    ssize_t count;
    while ((count = ::read(pipe_fds[0], chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(count));
    ::close(pipe_fds[0]);
    return bytes;
}

TEST(Output, WritesLineFeedsAsCrLf)
{
    for (std::size_t capacity : {0, 1, 2, 3, 64}) {
        EXPECT_EQ(written(
                      [](cdf::Output& out) {
                          out.write("a\nb");
                          out.write("\n\n");
                          // The explicit length keeps the NUL, which passes unchanged, as does the
                          // lone CR.
                          out.write(std::string_view("\0\r\a", 3));
                          // One copy of 32 blanks, then 8 more by a second copy of 32, whose last
                          // 24 lie behind the cursor and must not show.
                          cdf::Line(out, 40).blanks(40);
                          out.write("|");
                      },
                      capacity),
            std::string("a\r\nb\r\n\r\n\0\r\a", 11) + std::string(40, ' ') + "|")
            << "capacity " << capacity;
    }
}

TEST(Line, WritesEachPieceWhateverRoomIsLeft)
{
    // A field is followed by readable bytes, which must not be written.
    const std::string record = "name" + std::string(cdf::Line::field_copy, '#');
    const std::string_view name(record.data(), 4);
    const std::string long_field(100, 'f');
    // `drops` marks the hyphens behind the number too, so the bits past the text's end must be
    // masked off.
    const std::string phones = "+49 30/1-2 -- 123-4567/89.0" + std::string(cdf::Line::field_copy, '-');
    const cdf::ReadableNote readable[] = {{record.data(), record.size()},
        {long_field.data(), long_field.size()}, {phones.data(), phones.size()}};
    auto drops = [](const char* bytes) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 16; ++i)
            bits |= std::uint32_t{bytes[i] == ' ' || bytes[i] == '/' || bytes[i] == '-'} << i;
        return bits;
    };
    // The first 10 bytes of `phones` keep 7, "+493012"; the other 17 keep 11.
    const std::string expected
        = "name <" + std::string(43, ' ') + "+493012\r\n" + long_field + "\r\n" + "123456789.0|\r\n";
    // Capacities below 58 make the buffer grow at the first Line and those below 102 at the
    // second, while 1000 holds everything until the close.
    for (std::size_t capacity : {0, 1, 2, 3, 63, 64, 65, 1000}) {
        EXPECT_EQ(written(
                      [&](cdf::Output& out) {
                          {
                              cdf::Line line(out, 6 + 43 + 7 + 2);
                              line.field(name);
                              line.text(" <");
                              line.blanks(3);
                              line.blanks(40);
                              line.field_without(std::string_view(phones.data(), 10), drops);
                              line.end();
                          }
                          {
                              cdf::Line line(out, long_field.size() + 2);
                              line.field(long_field);
                              line.end();
                          }
                          cdf::Line line(out, 13 + 2);
                          // Past the first 16 bytes, and a run of them dropped.
                          line.field_without(std::string_view(phones.data() + 10, 17), drops);
                          line.text("|");
                          line.end();
                      },
                      capacity),
            expected)
            << "capacity " << capacity;
    }
}

TEST(Output, WriteErrorIsReportedOnce)
{
    int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    cdf::Output out(fd, 4);
    out.write("abc");
    try {
        // The "d" fills the buffer of 4, and the flush needed to store the "e" fails.
        out.write("defgh");
        FAIL() << "no write error";
    } catch (const cdf::Failure& failure) {
        EXPECT_EQ(failure.message, "\n\aError writing output file!\nAbnormal program termination.\n\n");
    }
    // These 4 bytes fit, since the failed flush emptied the buffer; close() then drops them
    // without trying another write.
    out.write("more");
    EXPECT_NO_THROW(out.close());
}

} // namespace
