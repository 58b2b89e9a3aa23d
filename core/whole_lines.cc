#include "whole_lines.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

namespace cdf {

WholeLines::WholeLines(Input& input) : input_(input), block_size_(input.block_size())
{
    buffer_.resize(2 * block_size_);
}

bool WholeLines::fill()
{
    if (ended_)
        return false;
    std::size_t unread = end_ - begin_;
    std::memmove(buffer_.data(), buffer_.data() + begin_, unread);
    begin_ = 0;
    end_ = unread;
    // The buffer grows for a long line, and shrinks again behind it.
    bool grows = buffer_.capacity() - end_ < block_size_;
    bool shrinks = buffer_.capacity() > 4 * block_size_ && end_ < buffer_.capacity() / 4;
    if (grows || shrinks)
        buffer_.resize(grows ? std::max(2 * buffer_.capacity(), end_ + block_size_)
                             : std::max(2 * block_size_, 2 * end_));
    char* block = buffer_.data() + end_;
    std::size_t count = input_.read_bytes(block, buffer_.capacity() - end_);
    if (count == 0) {
        ended_ = true;
        return false;
    }
    if (const void* ctrl_z = std::memchr(block, '\x1A', count)) {
        std::size_t at = static_cast<const char*>(ctrl_z) - block;
        behind_ctrl_z_.assign(block + at + 1, count - at - 1);
        ctrl_z_line_ = lines_ + 1 + std::count(buffer_.data() + begin_, block + at, '\n');
        count = at;
        ended_ = true;
    }
    end_ += count;
    return true;
}

bool WholeLines::next_slowly(std::string_view& line)
{
    if (at_start_) {
        static constexpr std::string_view mark = "\xEF\xBB\xBF";
        at_start_ = false;
        while (end_ - begin_ < mark.size() && fill()) { }
        if (std::string_view(buffer_.data() + begin_, end_ - begin_).starts_with(mark))
            begin_ += mark.size();
    }
    // Where the search for the line feed goes on, after a fill.
    std::size_t searched = begin_;
    for (;;) {
        char* from = buffer_.data() + searched;
        if (auto* feed = static_cast<char*>(std::memchr(from, '\n', end_ - searched))) {
            char* begin = buffer_.data() + begin_;
            begin_ = static_cast<std::size_t>(feed - buffer_.data()) + 1;
            line = drop_crs(begin, static_cast<std::size_t>(feed - begin));
            break;
        }
        searched = end_ - begin_;
        if (!fill()) {
            if (begin_ == end_)
                return false;
            line = drop_crs(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_;
            break;
        }
    }
    ++lines_;
    return true;
}

// The line of `size` bytes at `begin` without its CRs, dropped in place; a
// data line's start behind one that doesn't end the line is noted.
std::string_view WholeLines::drop_crs(char* begin, std::size_t size)
{
    char* cr = static_cast<char*>(std::memchr(begin, '\r', size));
    if (cr == nullptr)
        return {begin, size};
    char* end = begin + size;
    char* kept = cr;
    for (const char* at = cr; at < end; ++at) {
        if (*at != '\r') {
            *kept++ = *at;
            continue;
        }
        const char* behind = at;
        while (behind < end && *behind == '\r')
            ++behind;
        if (cr_line_end_line_ == 0 && is_data_line({behind, static_cast<std::size_t>(end - behind)}))
            cr_line_end_line_ = lines_ + 1;
    }
    return {begin, static_cast<std::size_t>(kept - begin)};
}

std::int64_t WholeLines::count_lines_behind_ctrl_z()
{
    if (ctrl_z_line_ == 0)
        return 0;
    std::int64_t lines = 0;
    bool first = true;
    bool piece_is_empty = true;
    bool piece_holds_text = false;
    bool any_text = false;
    // A line counts where it holds more than CRs, or where it is no part
    // of the Ctrl-Z's own line and not the empty end behind the last line feed.
    auto count = [&](std::string_view bytes) {
        for (char byte : bytes) {
            if (byte == '\n') {
                lines += first ? piece_holds_text : 1;
                first = false;
                piece_is_empty = true;
                piece_holds_text = false;
                continue;
            }
            piece_is_empty = false;
            if (byte != '\r')
                piece_holds_text = any_text = true;
        }
    };
    count(behind_ctrl_z_);
    std::string block(block_size_, '\0');
    while (std::size_t size = input_.read_bytes(block.data(), block.size()))
        count({block.data(), size});
    if (!piece_is_empty)
        lines += first ? piece_holds_text : 1;
    return any_text ? lines : 0;
}

} // namespace cdf
