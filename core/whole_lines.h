#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes.h"
#include "input.h"

namespace cdf {

// Reads an input line by line, each line whole however long, in the DOS
// text convention that Input's records follow: every CR is dropped, the
// first Ctrl-Z ends the input, and a byte-order mark at its start is passed
// over. For a tool that takes a line as one text, where a record of at
// most record_max bytes would cut it into pieces. Lines are numbered from 1.
class WholeLines {
public:
    explicit WholeLines(Input& input);

    // The next line into `line`, without its line feed; false at the end
    // of the input. Valid until the next call.
    bool next(std::string_view& line)
    {
        // Most lines stand whole in the buffer, with no CR but the one of a
        // CR LF line end.
        char* begin = buffer_.data() + begin_;
        auto* feed = at_start_ ? nullptr : static_cast<char*>(std::memchr(begin, '\n', end_ - begin_));
        if (feed == nullptr)
            return next_slowly(line);
        auto size = static_cast<std::size_t>(feed - begin);
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size));
        if (cr != nullptr && cr + 1 != feed)
            return next_slowly(line);
        begin_ += size + 1;
        line = {begin, cr == nullptr ? size : size - 1};
        ++lines_;
        return true;
    }
    // The number of the line last read.
    std::int64_t number() const { return lines_; }
    // The first line in which a data line's start stood right behind a CR
    // that no line feed followed, of those read so far; 0 for none. The
    // lines of such an export end with a CR alone, which the convention
    // drops, joining them.
    std::int64_t cr_line_end_line() const { return cr_line_end_line_; }
    // The line that the Ctrl-Z which ended the input stands in; 0 where
    // none did, or none was read yet.
    std::int64_t ctrl_z_line() const { return ctrl_z_line_; }
    // After the last line: reads what stands behind the Ctrl-Z and gives
    // how many lines it holds, the rest of the Ctrl-Z's own line among them
    // where it holds more than CRs; 0 where it holds nothing but line ends.
    std::int64_t count_lines_behind_ctrl_z();

private:
    bool next_slowly(std::string_view& line);
    // Reads a block behind the unread bytes, making room for it; false at
    // the end of the input.
    bool fill();
    std::string_view drop_crs(char* begin, std::size_t size);

    Input& input_;
    std::size_t block_size_;
    // The unread bytes are buffer_[begin_, end_), with end_ no more than
    // its capacity; none of them is behind a Ctrl-Z. The buffer grows to
    // hold the longest line and a block.
    Bytes buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool at_start_ = true;
    std::int64_t lines_ = 0;
    std::int64_t cr_line_end_line_ = 0;
    std::int64_t ctrl_z_line_ = 0;
    // The bytes behind the Ctrl-Z in the block that held it.
    std::string behind_ctrl_z_;
};

} // namespace cdf
