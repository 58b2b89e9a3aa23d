/*
 * Queues note ends in memory and, once there are more than capacity_, in a temporary file. All
 * add() calls come first, then rewind(), then next() gives the ends back in the order added. held_
 * buffers what is to be written before rewind() and what was read after it, with taken_ as the
 * place in it.
 */
#include "note_ends.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "files.h"
#include "format.h"

namespace vcardroll {

namespace {

[[noreturn]] void fail_on_temporary_file(int error)
{
    throw cdf::Failure{
        cdf::format("vcardroll: a temporary file for the note ends (TMPDIR): %s\n", std::strerror(error))};
}

} // namespace

NoteEnds::~NoteEnds()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void NoteEnds::add(NoteEnd end)
{
    // With a capacity of 3, the fourth end is the first to need the file.
    if (held_.size() == capacity_)
        spill();
    held_.push_back(end);
}

void NoteEnds::spill()
{
    if (fd_ < 0 && (fd_ = cdf::open_temporary_file()) < 0)
        fail_on_temporary_file(errno);
    if (!cdf::write_all(fd_, reinterpret_cast<const char*>(held_.data()), held_.size() * sizeof(NoteEnd)))
        fail_on_temporary_file(errno);
    held_.clear();
}

void NoteEnds::rewind()
{
    taken_ = 0;
    if (fd_ < 0)
        return;
    // The ends still held go behind the others in the file. This also empties held_, so that the
    // first next() refills it from the start.
    spill();
    if (cdf::seek(fd_, 0, SEEK_SET) != 0)
        fail_on_temporary_file(errno);
}

void NoteEnds::refill()
{
    held_.resize(capacity_);
    std::size_t wanted = capacity_ * sizeof(NoteEnd);
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(held_.data());
    // A read may give fewer bytes than asked for, even part of an end, so it goes on until the
    // buffer is full or the file ends.
    while (got < wanted) {
        auto count = ::read(fd_, bytes + got, static_cast<unsigned>(wanted - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail_on_temporary_file(errno);
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    held_.resize(got / sizeof(NoteEnd));
    taken_ = 0;
}

NoteEnd NoteEnds::next()
{
    if (taken_ == held_.size() && fd_ >= 0)
        refill();
    // The card pass reads the contacts that the check read, so it asks for
    // no more ends than were added.
    assert(taken_ < held_.size());
    return taken_ < held_.size() ? held_[taken_++] : NoteEnd{};
}

} // namespace vcardroll
