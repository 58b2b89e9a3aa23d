/*
 * Checks that note ends come back in order whether or not they fit in memory, and that failing to
 * make the temporary file throws.
 */
#include "note_ends.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "failure.h"

namespace vcardroll {
namespace {

TEST(NoteEnds, GivesBackWhatWasAddedInOrderWhetherHeldOrInTheFile)
{
    // Seven ends overflow a room of 1, 2 or 3, with a part-filled last batch for 2 and 3; 100
    // holds them all.
    for (std::size_t held : {1, 2, 3, 100}) {
        NoteEnds ends(held);
        for (std::int64_t i = 1; i <= 7; ++i)
            ends.add({i, 10 * i});
        ends.rewind();
        for (std::int64_t i = 1; i <= 7; ++i) {
            NoteEnd end = ends.next();
            EXPECT_EQ(end.last_quoted, i) << held;
            EXPECT_EQ(end.last_visible, 10 * i) << held;
        }
    }
}

#ifndef _WIN32
TEST(NoteEnds, ATemporaryFileThatCantBeMadeIsAFailure)
{
    // Copied below, since setenv may invalidate the text that getenv points to.
    const char* before = std::getenv("TMPDIR");
    std::string kept = before != nullptr ? before : "";
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    NoteEnds ends(1);
    ends.add({1, 1});
    EXPECT_THROW(ends.add({2, 2}), cdf::Failure);
    if (before != nullptr)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}
#endif

} // namespace
} // namespace vcardroll
