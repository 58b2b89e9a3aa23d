/*
 * Exercises the queue and the file beneath it: order and repeated reading, writes at offsets, and
 * a temporary folder that doesn't exist.
 */
#include "spill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "failure.h"

namespace vcardroll {
namespace {

TEST(SpilledQueue, GivesBackWhatWasAddedInOrderWhetherHeldOrSpilled)
{
    // Seven records overflow the first three capacities and fit the last. With 3, two batches of
    // three are spilled while adding and the seventh at rewind(), then read back as 3, 3 and 1.
    for (std::size_t held : {1, 2, 3, 100}) {
        SpilledQueue<std::int64_t> queue(held);
        for (std::int64_t i = 1; i <= 7; ++i)
            queue.add(i);
        EXPECT_EQ(queue.size(), 7);
        // Taken twice: a queue can be read again.
        for (int round = 0; round < 2; ++round) {
            queue.rewind();
            std::int64_t record = 0;
            for (std::int64_t i = 1; i <= 7; ++i) {
                ASSERT_TRUE(queue.next(record)) << held;
                EXPECT_EQ(record, i) << held;
            }
            EXPECT_FALSE(queue.next(record)) << held;
        }
    }
}

TEST(Spill, WritesAtAnOffsetWithZerosBeforeIt)
{
    Spill spill;
    EXPECT_FALSE(spill.used());
    spill.write_at(5, "\1", 1);
    // Written before the earlier byte, so the file stays 6 bytes long and a read of 8 gives 6.
    spill.write_at(2, "\1", 1);
    EXPECT_TRUE(spill.used());
    char bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_EQ(spill.read_at(0, bytes, sizeof bytes), 6U);
    EXPECT_EQ(std::string(bytes, 6), std::string("\0\0\1\0\0\1", 6));
}

#ifndef _WIN32
TEST(Spill, ATemporaryFileThatCantBeMadeIsAFailure)
{
    const char* before = std::getenv("TMPDIR");
    // Copied, since setenv() may invalidate what getenv() returned.
    std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    SpilledQueue<int> queue(1);
    // Fits in memory and touches no file; the second record forces the spill.
    queue.add(1);
    EXPECT_THROW(queue.add(2), cdf::Failure);
    if (before != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
#endif

} // namespace
} // namespace vcardroll
