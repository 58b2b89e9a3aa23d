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
    // Writes bytes that hold no line feed as they are.
    void write_within_line(std::string_view bytes)
    {
        assert(bytes.find('\n') == std::string_view::npos);
        put(bytes);
    }
    // Writes a field text of a record (which holds no line feed), copying
    // a fixed `field_copy` bytes where it is no longer: the text must be
    // followed by that many readable bytes, as record texts are.
    void write_field(std::string_view field)
    {
        assert(field.find('\n') == std::string_view::npos);
        if (field.size() <= field_copy && capacity_ - used_ >= field_copy) {
            std::memcpy(buffer_.get() + used_, field.data(), field_copy);
            used_ += field.size();
        } else {
            put(field);
        }
    }
    void end_line()
    {
        if (capacity_ - used_ >= sizeof line_end_) {
            std::memcpy(buffer_.get() + used_, line_end_, sizeof line_end_);
            used_ += line_end_size_;
        } else {
            put({line_end_, line_end_size_});
        }
    }

    static constexpr std::size_t field_copy = 64;
    void write_blanks(std::size_t count);
    void flush();
    // Flushes and closes the stream; a failure of either throws Failure.
    void close();

private:
    void put(std::string_view bytes)
    {
        if (bytes.size() <= capacity_ - used_) {
            std::copy(bytes.begin(), bytes.end(), buffer_.get() + used_);
            used_ += bytes.size();
        } else {
            put_slowly(bytes);
        }
    }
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

} // namespace cdf
