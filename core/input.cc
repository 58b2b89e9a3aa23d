#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "failure.h"
#include "files.h"
#include "format.h"

namespace cdf {

Input::Input(const std::string& name, std::size_t block_size, const Kernel& kernel)
    : fd_(name == "-" ? STDIN_FILENO : open_for_reading(name)),
      open_error_(fd_ < 0 ? errno : 0),
      owns_fd_(name != "-"),
      name_(name),
      kernel_(kernel.can_run() ? &kernel : &best_kernel()),
      block_size_(std::max<std::size_t>(block_size, 1)),
      storage_(new char[storage_size()]()),
      storage_readable_(storage_.get(), storage_size()),
      buffer_(storage_.get() + 1),
      index_(record_max + block_size_),
      next_line_(index_.line_ends.begin()),
      next_rare_place_(index_.rare_places.begin()),
      aside_(new char[record_max + slack]()),
      aside_readable_(aside_.get(), record_max + slack),
      aside_separators_(new std::uint64_t[record_max / 64 + 1]())
{
    // Positions in the buffer are 32 bits.
    assert(record_max + block_size_ < Positions::sentinel);
    buffer_[-1] = '\n';
    int error = open_error_;
    struct stat status;
    bool unstated = fd_ >= 0 && ::fstat(fd_, &status) != 0;
    if (unstated || (fd_ >= 0 && S_ISDIR(status.st_mode))) {
        error = unstated ? errno : EISDIR;
        if (owns_fd_)
            ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0)
        throw Failure{
            format("\n\aError opening input file \"%s\"!\nAbnormal program termination.\n\n", name_),
            Fault::open_input, name_, error};
    if (!owns_fd_) {
        use_binary_mode(fd_);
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

// Moves the unread bytes to the front, reads one more block behind them and
// classifies the whole buffer. Gives false at the end of the input.
bool Input::refill()
{
    if (ended_)
        return false;
    assert(end_ - begin_ <= record_max);
    std::size_t unread = end_ - begin_;
    std::memmove(buffer_, buffer_ + begin_, unread);
    begin_ = 0;
    end_ = static_cast<std::uint32_t>(unread);

    std::size_t length = read_bytes(buffer_ + end_, block_size_);
    ended_ = length == 0;
    kernel_->classify(buffer_, end_ + length, index_);
    if (index_.end < end_ + length) {
        length = index_.end - end_;
        ended_ = true;
    }
    end_ += static_cast<std::uint32_t>(length);
    assert(end_ <= record_max + block_size_);
    next_line_ = index_.line_ends.begin();
    next_rare_place_ = index_.rare_places.begin();
    return length > 0;
}

// Passes over a byte-order mark at the start of the input, reading as many
// bytes as it takes to tell.
void Input::skip_byte_order_mark()
{
    static constexpr std::string_view mark = "\xEF\xBB\xBF";
    at_start_ = false;
    auto unread = [this] { return std::string_view(buffer_ + begin_, end_ - begin_); };
    while (unread().size() < mark.size() && mark.starts_with(unread()) && refill()) { }
    if (unread().starts_with(mark))
        begin_ += mark.size();
}

// The first line feed at or behind begin_, or Positions::sentinel.
std::uint32_t Input::next_line_end()
{
    while (*next_line_ < begin_)
        ++next_line_;
    return *next_line_;
}

// The rare part of the record loop: the line at begin_ read slowly, or the
// buffer refilled when it doesn't hold that line whole.
Input::Step Input::read_rare(Reading reading)
{
    if (at_start_) {
        skip_byte_order_mark();
        return Step::nothing;
    }
    if (begin_ == end_)
        return refill() ? Step::nothing : Step::end;
    if (next_line_end() == Positions::sentinel && !ended_ && end_ - begin_ <= record_max) {
        // The line goes on behind the buffer.
        refill();
        return Step::nothing;
    }
    return read_slowly(reading);
}

const Record* Input::next_record(Reading reading)
{
    const Record* next = nullptr;
    auto keep = [&](const Record& record) {
        record_ = record;
        next = &record_;
        return false;
    };
    with_reading(reading, [&](auto fixed) { read<decltype(fixed)::value>(keep); });
    return next;
}

// The next byte with the CRs dropped, or -1 at the end of the input.
int Input::next_byte()
{
    for (;;) {
        while (begin_ < end_) {
            char byte = buffer_[begin_++];
            if (byte == '\r') {
                matched_behind_cr_ = 0;
                continue;
            }
            follow_cr(byte);
            return static_cast<unsigned char>(byte);
        }
        if (!refill())
            return -1;
    }
}

// Follows the bytes behind the last CR that no line feed followed, up to
// a data line's start. Only a line with a stray CR reaches the slow reading,
// so the fast part need not look.
void Input::follow_cr(char byte)
{
    if (matched_behind_cr_ >= data_line_start.size())
        return;
    if (byte != data_line_start[matched_behind_cr_]) {
        matched_behind_cr_ = data_line_start.size();
        return;
    }
    if (++matched_behind_cr_ == data_line_start.size())
        cr_line_end_ = true;
}

void Input::skip_line()
{
    for (;;) {
        std::uint32_t line_end = next_line_end();
        if (line_end != Positions::sentinel) {
            begin_ = line_end + 1;
            return;
        }
        begin_ = end_;
        if (!refill())
            return;
    }
}

// Reads the next record a byte at a time, as the rules say, and copies its
// text aside: for the lines that the index arithmetic leaves.
Input::Step Input::read_slowly(Reading reading)
{
    int first = next_byte();
    if (first < 0)
        return Step::end;
    ++lines_;
    if (reading == Reading::data_lines && first != 'D') {
        if (first != '\n')
            skip_line();
        return Step::nothing;
    }
    std::uint32_t length = 0;
    bool line_ended = false;
    if (reading == Reading::keep_first) {
        aside_[length++] = static_cast<char>(first);
        line_ended = first == '\n';
    }
    while (!line_ended && length < record_max) {
        int byte = next_byte();
        if (byte < 0)
            break;
        aside_[length++] = static_cast<char>(byte);
        line_ended = byte == '\n';
    }
    // The input may end right behind a dropped first character.
    if (length == 0)
        return Step::end;
    if (reading == Reading::data_lines) {
        if (!line_ended)
            skip_line();
        if (!std::string_view(aside_.get(), length).starts_with(data_line_start.substr(1)))
            return Step::nothing;
    }
    find_separators({aside_.get(), length}, aside_separators_.get());
    record_ = Record(aside_.get(), 0, length, aside_separators_.get(), lines_);
    return Step::record;
}

std::size_t Input::read_bytes(char* to, std::size_t size)
{
    ssize_t count;
    do
        count = ::read(fd_, to, static_cast<unsigned>(std::min<std::size_t>(size, 1U << 30)));
    while (count < 0 && errno == EINTR);
    if (count < 0)
        throw Failure{
            format("\n\aError reading input file \"%s\"!\nAbnormal program termination.\n\n", name_),
            Fault::read_input, name_, errno};
    auto length = static_cast<std::size_t>(count);
    if (copy_fd_ >= 0 && !write_all(copy_fd_, to, length))
        copy_failed(errno);
    return length;
}

// Ends the copy for a rewind, which can't be made or written.
void Input::copy_failed(int error)
{
    if (copy_fd_ >= 0)
        ::close(copy_fd_);
    copy_fd_ = -1;
    copy_failed_ = true;
    if (copy_failure_at_once_)
        throw Failure{"", Fault::temporary_file, name_, error};
}

void Input::keep_for_rewind(CopyFailure on_failure)
{
    struct stat status;
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && seek(fd_, 0, SEEK_CUR) >= 0)
        return;
    copy_failure_at_once_ = on_failure == CopyFailure::at_once;
    copy_fd_ = open_temporary_file();
    if (copy_fd_ < 0)
        copy_failed(errno);
}

std::optional<FileStamp> Input::stamp() const
{
    struct stat status;
    if (reads_copy_ || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
#ifdef _WIN32
    std::int64_t modified_ns = std::int64_t{status.st_mtime} * 1'000'000'000;
#else
    std::int64_t modified_ns = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
#endif
    return FileStamp{std::int64_t{status.st_size}, modified_ns};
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
        reads_copy_ = true;
    }
    if (copy_failed_ || seek(fd_, start_, SEEK_SET) != start_)
        throw Failure{
            format("\n\aError rewinding input file \"%s\"!\nAbnormal program termination.\n\n", name_)};
    begin_ = end_ = 0;
    clear_index();
    lines_ = 0;
    ended_ = false;
    at_start_ = true;
    matched_behind_cr_ = data_line_start.size();
    cr_line_end_ = false;
}

// Empties the index, for a buffer emptied but not refilled.
void Input::clear_index()
{
    index_.line_ends.clear();
    index_.line_ends.close();
    index_.rare_places.clear();
    index_.rare_places.close();
    next_line_ = index_.line_ends.begin();
    next_rare_place_ = index_.rare_places.begin();
}

bool Input::is_same_file_as(int fd) const
{
    return same_regular_file(fd_, fd);
}

bool Input::is_replaced_by(const ReplacedFile& file) const
{
    return file.replaces_file_of(fd_);
}

} // namespace cdf
