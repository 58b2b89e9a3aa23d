/*
 * Collects output bytes and hands them to a descriptor when the buffer fills, on flush() or on
 * close(). write() turns each line feed into the chosen line end and passes the pieces to put(),
 * while Line stores straight into the buffer after make_room(). Both leave the cursor behind their
 * last byte, and flush() sets it back to the start.
 */
#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure.h"
#include "files.h"

namespace cdf {

namespace {

constexpr const char* write_failure = "\n\aError writing output file!\nAbnormal program termination.\n\n";

} // namespace

Output::Output(int fd, std::size_t capacity)
    : fd_(fd),
      buffer_(new char[std::max<std::size_t>(capacity, 1) + slack]),
      cursor_(buffer_.get()),
      limit_(cursor_ + std::max<std::size_t>(capacity, 1))
{
    // The line ends are made here; the C library must not add its own.
    use_binary_mode(fd_);
}

void Output::use_platform_line_ends()
{
#ifndef _WIN32
    line_end_[0] = '\n';
    line_end_size_ = 1;
#endif
}

void Output::redirect(int fd, const std::string& name)
{
    assert(cursor_ == buffer_.get());
    fd_ = fd;
    name_ = name;
    use_binary_mode(fd_);
}

void Output::write(std::string_view text)
{
    for (std::size_t lf; (lf = text.find('\n')) != std::string_view::npos; text.remove_prefix(lf + 1)) {
        put(text.substr(0, lf));
        put({line_end_, line_end_size_});
    }
    put(text);
}

void Output::put(std::string_view bytes)
{
    while (!bytes.empty()) {
        // A full buffer waits until more bytes come. The capacity is at least 1, so each round
        // copies something and the loop ends.
        if (cursor_ == limit_)
            flush();
        std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(limit_ - cursor_));
        std::memcpy(cursor_, bytes.data(), count);
        cursor_ += count;
        bytes.remove_prefix(count);
    }
}

void Output::make_room_slowly(std::size_t most)
{
    // The flush must come first, as replacing the buffer frees the bytes in it.
    flush();
    if (static_cast<std::size_t>(limit_ - cursor_) < most) {
        buffer_.reset(new char[most + slack]);
        cursor_ = buffer_.get();
        limit_ = cursor_ + most;
    }
}

void Output::flush()
{
    auto size = static_cast<std::size_t>(cursor_ - buffer_.get());
    // Reset before the write, so that a failed one still leaves the buffer empty for the output
    // that is then dropped.
    cursor_ = buffer_.get();
    if (failed_ || write_all(fd_, buffer_.get(), size))
        return;
    failed_ = true;
    throw Failure{write_failure, Fault::write_output, name_, errno};
}

void Output::close()
{
    flush();
    if (::close(fd_) != 0 && errno != EINTR && !failed_) {
        failed_ = true;
        throw Failure{write_failure, Fault::write_output, name_, errno};
    }
}

} // namespace cdf
