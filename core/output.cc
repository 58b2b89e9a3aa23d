#include "output.h"

#include <unistd.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure.h"

namespace cdf {

namespace {

constexpr const char* write_failure = "\n\aError writing output file!\nAbnormal program termination.\n\n";

} // namespace

Output::Output(int fd, std::size_t capacity) : fd_(fd), buffer_(std::max<std::size_t>(capacity, 1))
{
#ifdef _WIN32
    // The line ends are made here; the C library must not add its own.
    _setmode(fd_, _O_BINARY);
#endif
}

void Output::write(std::string_view text)
{
    for (;;) {
        std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            put(text);
            return;
        }
        put(text.substr(0, lf));
        put("\r\n");
        text.remove_prefix(lf + 1);
    }
}

void Output::write_blanks(std::size_t count)
{
    static constexpr std::string_view blanks = "                                ";
    for (; count > blanks.size(); count -= blanks.size())
        put(blanks);
    put(blanks.substr(0, count));
}

void Output::put_slowly(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (used_ == buffer_.size())
            flush();
        std::size_t count = std::min(bytes.size(), buffer_.size() - used_);
        std::memcpy(buffer_.data() + used_, bytes.data(), count);
        used_ += count;
        bytes.remove_prefix(count);
    }
}

void Output::flush()
{
    const char* data = buffer_.data();
    std::size_t left = used_;
    used_ = 0;
    if (failed_)
        return;
    while (left > 0) {
        ssize_t count = ::write(fd_, data, left);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            failed_ = true;
            throw Failure{write_failure};
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
}

void Output::close()
{
    flush();
    if (::close(fd_) != 0 && errno != EINTR && !failed_) {
        failed_ = true;
        throw Failure{write_failure};
    }
}

} // namespace cdf
