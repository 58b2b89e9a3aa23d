#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "bytes.h"
#include "readable.h"

namespace cdf {

// An output stream of a run: gathered in one buffer and written in large
// writes in the DOS text convention, or with the platform's own line ends
// for texts meant for a person. A failed write throws Failure with the
// write-error message; after that, all further output is dropped.
class Output {
public:
    static constexpr std::size_t default_capacity = std::size_t{64} * 1024;
    // Writable bytes behind the buffer's capacity, for stores of a fixed
    // size.
    static constexpr std::size_t slack = 64;

    explicit Output(int fd, std::size_t capacity = default_capacity);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Ends lines with LF alone on Linux and CR LF on Windows from now on.
    void use_platform_line_ends();
    // Writes to `fd`, the file `name`, from now on, and closes it at the
    // end; nothing may have been written before. A failure names the file.
    void redirect(int fd, const std::string& name);

    // Writes a text, its line feeds as the stream's line ends.
    void write(std::string_view text);
    void flush();
    // Flushes and closes the stream; a failure of either throws Failure.
    void close();

private:
    friend class Line;

    // Makes room for `most` more bytes in the buffer: flushes it, and
    // grows it for a stretch larger than it.
    void make_room(std::size_t most)
    {
        if (static_cast<std::size_t>(limit_ - cursor_) < most)
            make_room_slowly(most);
    }
    void make_room_slowly(std::size_t most);
    void put(std::string_view bytes);

    int fd_;
    // The file written, where it is no standard stream.
    std::string name_;
    // The buffer holds the bytes not yet written, [buffer_, cursor_), with
    // cursor_ <= limit_, its capacity's end, and `slack` bytes behind that.
    std::unique_ptr<char[]> buffer_;
    char* cursor_;
    char* limit_;
    // CR LF, or LF alone in its first byte.
    char line_end_[2] = {'\r', '\n'};
    std::size_t line_end_size_ = 2;
    bool failed_ = false;
};

// Lines in the DOS text convention, or a stretch of one, of at most a
// given number of bytes, written to an Output. Room is made for them once,
// so that each piece is stored without a check of its own, by copies of a
// fixed size where it is short: such a copy writes into the Output's slack
// behind the room, and reads behind the text's end, which must be readable
// as far (see field()).
//
// The cursor is the Line's own, so that it can stay in registers while
// bytes are stored behind it; the bytes go to the Output when the Line
// ends, by any path. While a Line is open, nothing else writes to its
// Output.
class Line {
public:
    // Room for `most` bytes, line ends counted.
    Line(Output& out, std::size_t most) : out_(out)
    {
        out.make_room(most);
        cursor_ = out.cursor_;
        limit_ = cursor_ + most;
    }
    ~Line() { out_.cursor_ = cursor_; }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    // Bytes that hold no line feed, as they are.
    void text(std::string_view bytes)
    {
        assert(bytes.find('\n') == std::string_view::npos);
        copy_exactly(cursor_, bytes);
        advance(bytes.size());
    }
    // The same for a string literal of up to 4 bytes, stored as one word:
    // what follows it, or the slack, takes the bytes behind it.
    template <std::size_t size>
    requires(size <= 5) void text(const char (&bytes)[size])
    {
        assert(std::string_view(bytes).find('\n') == std::string_view::npos);
        put_word(bytes);
    }
    // A field text of a record, which holds no line feed, copied a fixed
    // half or whole `field_copy` bytes where it is no longer. So the first
    // `field_copy` bytes from its start must be readable, as they are for
    // the texts of the records that Input reads (Input::slack), but not
    // for those of record_of_text().
    void field(std::string_view field)
    {
        assert(field.find('\n') == std::string_view::npos);
        assert(is_noted_readable(field.data(), std::max(field.size(), field_copy)));
        copy(field);
    }
    // The first `size` bytes of `padded`, line ends included, copied as a
    // field is: `padded` holds `field_copy` bytes more.
    void padded_text(std::string_view padded, std::size_t size)
    {
        assert(padded.size() >= size + field_copy);
        copy({padded.data(), size});
    }
    void blanks(std::size_t count)
    {
        static constexpr std::string_view some = "                                ";
        for (; count > some.size(); count -= some.size())
            text(some);
        // A fixed copy, as a field's.
        std::memcpy(cursor_, some.data(), some.size());
        advance(count);
    }
    // A field text as field() takes it, without the bytes that `drops`
    // marks: drops(p) gives a bit for each of the 16 bytes from p on that
    // is left out. The runs between them are copied 16 bytes at a time, so
    // 16 bytes behind the text must be readable.
    template <class Drops> void field_without(std::string_view field, Drops drops)
    {
        static constexpr std::size_t step = 16;
        static_assert(step <= field_copy);
        assert(field.find('\n') == std::string_view::npos);
        assert(is_noted_readable(field.data(), field.size() + step));
        const char* from = field.data();
        for (std::size_t left = field.size(); left > 0;) {
            std::size_t size = std::min(left, step);
            std::uint32_t dropped = drops(from) & ((std::uint32_t{1} << size) - 1);
            std::size_t kept = 0;
            for (; dropped != 0; dropped &= dropped - 1) {
                auto at = static_cast<std::size_t>(std::countr_zero(dropped));
                std::memcpy(cursor_, from + kept, step);
                advance(at - kept);
                kept = at + 1;
            }
            std::memcpy(cursor_, from + kept, step);
            advance(size - kept);
            from += size;
            left -= size;
        }
    }
    // CR LF.
    void end() { put_word("\r\n"); }

    static constexpr std::size_t field_copy = 64;

private:
    void copy(std::string_view bytes)
    {
        std::memcpy(cursor_, bytes.data(), field_copy / 2);
        if (bytes.size() > field_copy / 2) [[unlikely]] {
            if (bytes.size() <= field_copy)
                std::memcpy(cursor_, bytes.data(), field_copy);
            else
                std::memcpy(cursor_, bytes.data(), bytes.size());
        }
        advance(bytes.size());
    }

    // A string literal of up to 4 bytes as one word.
    template <std::size_t size>
    requires(size <= 5) void put_word(const char (&bytes)[size])
    {
        std::uint32_t word = 0;
        for (std::size_t i = 0; i + 1 < size; ++i) {
            std::size_t place = std::endian::native == std::endian::little ? i : 3 - i;
            word |= std::uint32_t{static_cast<unsigned char>(bytes[i])} << 8 * place;
        }
        std::memcpy(cursor_, &word, sizeof word);
        advance(size - 1);
    }

    void advance(std::size_t count)
    {
        cursor_ += count;
        assert(cursor_ <= limit_);
    }

    Output& out_;
    // The bytes of the stream not yet written end at cursor_, and
    // cursor_ <= limit_, the end of the room made; the buffer has
    // Output::slack writable bytes behind that.
    char* cursor_;
    [[maybe_unused]] char* limit_;
};

static_assert(Output::slack >= Line::field_copy);

} // namespace cdf
