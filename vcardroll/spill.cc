/*
 * Keeps bytes in a temporary file behind one descriptor, whose single position reads and writes
 * share. Writing makes the file when there is none yet; seeking and reading don't, so a write has
 * to come first. Failed calls end in a Failure that carries the text of errno.
 */
#include "spill.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.h"
#include "files.h"
#include "format.h"

namespace vcardroll {

namespace {

[[noreturn]] void fail(int error)
{
    throw cdf::Failure{cdf::format("vcardroll: a temporary file (TMPDIR): %s\n", std::strerror(error))};
}

} // namespace

Spill::~Spill()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Spill::make()
{
    if (fd_ < 0 && (fd_ = cdf::open_temporary_file()) < 0)
        fail(errno);
}

void Spill::seek_to(std::int64_t offset)
{
    if (cdf::seek(fd_, offset, SEEK_SET) != offset)
        fail(errno);
}

void Spill::append(const void* data, std::size_t size)
{
    make();
    if (!cdf::write_all(fd_, static_cast<const char*>(data), size))
        fail(errno);
}

void Spill::write_at(std::int64_t offset, const void* data, std::size_t size)
{
    // Made before the seek, which needs a descriptor; append() then finds it open and writes where
    // the seek left off.
    make();
    seek_to(offset);
    append(data, size);
}

void Spill::rewind()
{
    seek_to(0);
}

std::size_t Spill::read(void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    std::size_t got = 0;
    // One read may give fewer bytes than asked, so it goes on until the buffer is full; a short
    // result therefore means the end of the file, and SpilledQueue gets whole records.
    while (got < size) {
        auto count = ::read(fd_, bytes + got, static_cast<unsigned>(size - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            fail(errno);
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    return got;
}

std::size_t Spill::read_at(std::int64_t offset, void* data, std::size_t size)
{
    seek_to(offset);
    return read(data, size);
}

} // namespace vcardroll
