#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "failure.h"
#include "files.h"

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

// The index of the first CR or LF of the `length` bytes at `text`, or
// `length` when there is none.
std::size_t find_line_end(const char* text, std::size_t length)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    auto line_ends = [&](std::size_t at) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    };
    for (; i + 16 <= length; i += 16)
        if (unsigned mask = line_ends(i))
            return i + static_cast<std::size_t>(__builtin_ctz(mask));
    if (length >= 16 && i < length) {
        // The last sixteen bytes, without those already looked at.
        unsigned mask = line_ends(length - 16) >> (16 - (length - i));
        return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : length;
    }
#endif
    for (; i < length; ++i)
        if (text[i] == '\n' || text[i] == '\r')
            break;
    return i;
}

} // namespace

Input::Input(const std::string& name, std::size_t block_size)
    : fd_(name == "-" ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_BINARY)),
      owns_fd_(name != "-"),
      name_(name),
      block_size_(block_size > 0 ? block_size : 1),
      buffer_(record_max + block_size_)
{
    struct stat status;
    if (fd_ >= 0 && (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode))) {
        if (owns_fd_)
            ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0)
        throw Failure{file_failure("Error opening input file", name_)};
    if (!owns_fd_) {
#ifdef _WIN32
        _setmode(fd_, _O_BINARY);
#endif
        start_ = std::max<std::int64_t>(seek(fd_, 0, SEEK_CUR), 0);
    }
}

Input::~Input()
{
    if (owns_fd_)
        ::close(fd_);
    if (copy_fd_ >= 0)
        ::close(copy_fd_);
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
    if (copy_fd_ >= 0 && !write_all(copy_fd_, block, length)) {
        ::close(copy_fd_);
        copy_fd_ = -1;
        copy_failed_ = true;
    }
    end_ += length;
    return true;
}

// Passes over a byte-order mark at the start of the input, reading as many
// bytes as it takes to tell.
void Input::skip_byte_order_mark()
{
    static constexpr std::string_view mark = "\xEF\xBB\xBF";
    at_start_ = false;
    auto unread = [this] { return std::string_view(buffer_.data() + begin_, end_ - begin_); };
    while (unread().size() < mark.size() && mark.starts_with(unread()) && refill()) { }
    if (unread().starts_with(mark))
        begin_ += mark.size();
}

// Drops the CRs in front of the next byte, reading on as needed.
bool Input::at_end_slowly()
{
    if (at_start_)
        skip_byte_order_mark();
    for (;;) {
        while (begin_ < end_ && buffer_[begin_] == '\r')
            ++begin_;
        if (begin_ < end_)
            return false;
        if (!refill())
            return true;
    }
}

void Input::drop_cr_from(std::size_t at)
{
    end_ = at + drop_cr(buffer_.data() + at, end_ - at);
}

std::string_view Input::take_record()
{
    for (;;) {
        char* text = buffer_.data() + begin_;
        std::size_t unread = end_ - begin_;
        std::size_t window = std::min(unread, record_max);
        std::size_t i = find_line_end(text, window);
        if (i < window && text[i] == '\n')
            return take(i + 1);
        if (i < window && i + 1 < unread) {
            if (text[i + 1] == '\n') {
                // CR LF: the CR's place takes the line feed.
                text[i] = '\n';
                begin_ += i + 2;
                return {text, i + 1};
            }
            drop_cr_from(begin_ + i);
            continue;
        }
        if (i < window) {
            // A CR is the last byte read; what follows decides.
            if (!refill())
                drop_cr_from(begin_ + i);
            continue;
        }
        if (window == record_max || !refill())
            return take(window);
    }
}

void Input::skip_line()
{
    for (;;) {
        const char* text = buffer_.data() + begin_;
        if (const void* lf = std::memchr(text, '\n', end_ - begin_)) {
            begin_ += static_cast<std::size_t>(static_cast<const char*>(lf) - text) + 1;
            return;
        }
        begin_ = end_;
        if (!refill())
            return;
    }
}

void Input::keep_for_rewind()
{
    struct stat status;
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && seek(fd_, 0, SEEK_CUR) >= 0)
        return;
    copy_fd_ = open_temporary_file();
    copy_failed_ = copy_fd_ < 0;
}

void Input::rewind()
{
    if (copy_fd_ >= 0) {
        if (owns_fd_)
            ::close(fd_);
        fd_ = copy_fd_;
        owns_fd_ = true;
        copy_fd_ = -1;
        start_ = 0;
    }
    if (copy_failed_ || seek(fd_, start_, SEEK_SET) != start_)
        throw Failure{file_failure("Error rewinding input file", name_)};
    begin_ = end_ = 0;
    ended_ = false;
    at_start_ = true;
}

bool Input::is_same_file_as(int fd) const
{
    return same_regular_file(fd_, fd);
}

std::optional<std::string_view> cdf_read_record(Input& input, Reading reading, std::int64_t& lines)
{
    for (;;) {
        if (input.at_end())
            return std::nullopt;
        ++lines;
        if (reading == Reading::keep_first)
            return input.take_record();
        if (reading == Reading::data_lines && input.peek() != 'D') {
            input.skip_line();
            continue;
        }
        input.skip_byte();
        if (input.at_end())
            return std::nullopt;
        return input.take_record();
    }
}

} // namespace cdf
