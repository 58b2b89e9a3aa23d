#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace cdf {

namespace {

constexpr char ctrl_z = '\x1a';

// Drops every CR of the `length` bytes at `text` in place; gives the length
// that is left.
std::size_t drop_cr(char* text, std::size_t length)
{
    char* end = text + length;
    char* cr = static_cast<char*>(std::memchr(text, '\r', length));
    if (cr == nullptr)
        return length;
    char* to = cr;
    for (char* from = cr + 1; from < end;) {
        char* next = static_cast<char*>(std::memchr(from, '\r', static_cast<std::size_t>(end - from)));
        char* stop = next != nullptr ? next : end;
        std::size_t run = static_cast<std::size_t>(stop - from);
        std::memmove(to, from, run);
        to += run;
        from = stop + 1;
    }
    return static_cast<std::size_t>(to - text);
}

} // namespace

Input::Input(const std::string& name, std::size_t block_size)
    : fd_(::open(name.c_str(), O_RDONLY | O_BINARY)),
      name_(name),
      block_size_(block_size > 0 ? block_size : 1),
      buffer_(record_max + block_size_)
{
    struct stat status;
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0)
        throw Failure{file_failure("Error opening input file", name_)};
}

Input::~Input()
{
    ::close(fd_);
}

// Reads one more block behind the unread bytes, which are first moved to
// the front of the buffer. Gives false at the end of the input.
bool Input::refill()
{
    if (ended_)
        return false;
    std::size_t unread = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
    begin_ = 0;
    end_ = unread;

    char* block = buffer_.data() + end_;
    ssize_t count;
    do
        count = ::read(fd_, block, block_size_);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw Failure{file_failure("Error reading input file", name_)};
    if (count == 0) {
        ended_ = true;
        return false;
    }
    std::size_t length = static_cast<std::size_t>(count);
    if (const void* stop = std::memchr(block, ctrl_z, length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(stop) - block);
        ended_ = true;
    }
    end_ += drop_cr(block, length);
    return true;
}

bool Input::at_end()
{
    while (begin_ == end_)
        if (!refill())
            return true;
    return false;
}

void Input::skip_byte()
{
    ++begin_;
}

std::string_view Input::take_record()
{
    std::size_t length;
    for (;;) {
        length = std::min(end_ - begin_, record_max);
        if (const void* lf = std::memchr(buffer_.data() + begin_, '\n', length)) {
            length = static_cast<std::size_t>(static_cast<const char*>(lf) - (buffer_.data() + begin_)) + 1;
            break;
        }
        if (length == record_max || !refill())
            break;
    }
    std::string_view text(buffer_.data() + begin_, length);
    begin_ += length;
    return text;
}

void Input::rewind()
{
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw Failure{file_failure("Error rewinding input file", name_)};
    begin_ = end_ = 0;
    ended_ = false;
}

std::optional<std::string_view> cdf_read_record(Input& input, bool keep_first)
{
    if (input.at_end())
        return std::nullopt;
    if (!keep_first) {
        input.skip_byte();
        if (input.at_end())
            return std::nullopt;
    }
    return input.take_record();
}

} // namespace cdf
