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
      capacity_(std::max<std::size_t>(capacity, 1))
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
        if (used_ == capacity_)
            flush();
        std::size_t count = std::min(bytes.size(), capacity_ - used_);
        std::memcpy(buffer_.get() + used_, bytes.data(), count);
        used_ += count;
        bytes.remove_prefix(count);
    }
}

void Output::make_room_slowly(std::size_t most)
{
    flush();
    if (capacity_ < most) {
        buffer_.reset(new char[most + slack]);
        capacity_ = most;
    }
}

void Output::flush()
{
    std::size_t size = used_;
    used_ = 0;
    if (failed_ || write_all(fd_, buffer_.get(), size))
        return;
    failed_ = true;
    throw Failure{write_failure, Fault::write_output};
}

void Output::close()
{
    flush();
    if (::close(fd_) != 0 && errno != EINTR && !failed_) {
        failed_ = true;
        throw Failure{write_failure, Fault::write_output};
    }
}

} // namespace cdf
