#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace cdf {

// An output stream of a run: gathered in one buffer and written in large
// writes in the DOS text convention, or with the platform's own line ends
// for texts meant for a person. A failed write throws Failure with the
// write-error message; after that, all further output is dropped.
class Output {
public:
    static constexpr std::size_t default_capacity = std::size_t{64} * 1024;

    explicit Output(int fd, std::size_t capacity = default_capacity);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Ends lines with LF alone on Linux and CR LF on Windows from now on.
    void use_platform_line_ends();

    // Writes a text, its line feeds as the stream's line ends.
    void write(std::string_view text);
    void flush();
    // Flushes and closes the stream; a failure of either throws Failure.
    void close();

private:
    friend class Line;

    void put_slowly(std::string_view bytes);

    int fd_;
    // The buffer holds used_ bytes not yet written, 0 <= used_ <= capacity_.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    // CR LF, or LF alone in its first byte.
    char line_end_[2] = {'\r', '\n'};
    std::size_t line_end_size_ = 2;
    bool failed_ = false;
};

// A line, or a stretch of one, written to an Output. Its cursor is its
// own, so that it can stay in registers while bytes are stored behind it;
// the bytes go to the Output when the Line ends, by any path. While a Line
// is open, nothing else writes to its Output.
class Line {
public:
    explicit Line(Output& out)
        : out_(out),
          cursor_(out.buffer_.get() + out.used_),
          limit_(out.buffer_.get() + out.capacity_),
          line_end_size_(out.line_end_size_)
    {
        std::memcpy(line_end_, out.line_end_, sizeof line_end_);
    }
    ~Line() { out_.used_ = static_cast<std::size_t>(cursor_ - out_.buffer_.get()); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // A text whose line feeds end lines.
    void lines(std::string_view text);
    // Bytes that hold no line feed, as they are.
    void text(std::string_view bytes)
    {
        assert(bytes.find('\n') == std::string_view::npos);
        if (bytes.size() <= room()) {
            std::memcpy(cursor_, bytes.data(), bytes.size());
            cursor_ += bytes.size();
        } else {
            slowly(bytes);
        }
    }
    // A field text of a record, which holds no line feed, copied a fixed
    // `field_copy` bytes where it is no longer: the text must be followed
    // by that many readable bytes, as the texts of the records that Input
    // reads are (Input::slack), but not those of record_of_text().
    void field(std::string_view field)
    {
        assert(field.find('\n') == std::string_view::npos);
        if (field.size() <= field_copy && room() >= field_copy) {
            std::memcpy(cursor_, field.data(), field_copy);
            cursor_ += field.size();
        } else {
            slowly(field);
        }
    }
    void blanks(std::size_t count)
    {
        static constexpr std::string_view some = "                                ";
        for (; count > some.size(); count -= some.size())
            text(some);
        // A fixed copy, as a field's.
        if (room() >= some.size()) {
            std::memcpy(cursor_, some.data(), some.size());
            cursor_ += count;
        } else {
            slowly(some.substr(0, count));
        }
    }
    // Bytes that hold no line feed, without those for which `drop` holds.
    // Each byte is stored, and the cursor moves on only behind those kept,
    // so that there is no branch on what they are.
    template <class Drop> void text_without(std::string_view bytes, Drop drop)
    {
        assert(bytes.find('\n') == std::string_view::npos);
        if (room() < bytes.size()) {
            for (char c : bytes)
                if (!drop(c))
                    slowly({&c, 1});
            return;
        }
        char* to = cursor_;
        for (char c : bytes) {
            *to = c;
            to += !drop(c);
        }
        cursor_ = to;
    }
    // The stream's line end.
    void end()
    {
        if (room() >= sizeof line_end_) {
            std::memcpy(cursor_, line_end_, sizeof line_end_);
            cursor_ += line_end_size_;
        } else {
            slowly({out_.line_end_, out_.line_end_size_});
        }
    }

    static constexpr std::size_t field_copy = 64;

private:
    std::size_t room() const { return static_cast<std::size_t>(limit_ - cursor_); }
    // Writes bytes that don't fit, through the Output. The work is done by
    // a function that gets no pointer to the Line, so that the Line stays
    // out of memory.
    void slowly(std::string_view bytes)
    {
        char* cursor = cursor_;
        // Should the write fail, the Output has no bytes left to hand back.
        cursor_ = out_.buffer_.get();
        cursor_ = put_slowly(out_, cursor, bytes);
    }
    // Hands the bytes before `cursor` to `out`, writes `bytes` and gives
    // the cursor behind them.
    static char* put_slowly(Output& out, char* cursor, std::string_view bytes);

    Output& out_;
    // The bytes of the stream not yet written end at cursor_, and
    // cursor_ <= limit_, the end of the Output's buffer.
    char* cursor_;
    char* limit_;
    char line_end_[2];
    std::size_t line_end_size_;
};

} // namespace cdf
