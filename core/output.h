#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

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

    void write(std::string_view text);
    // Writes a text that holds no line feed, such as a field text, as it is.
    void write_plain(std::string_view text) { put(text); }
    void end_line() { put(line_end_); }
    void write_blanks(std::size_t count);
    void flush();
    // Flushes and closes the stream; a failure of either throws Failure.
    void close();

private:
    void put(std::string_view bytes)
    {
        if (bytes.size() <= buffer_.size() - used_) {
            std::copy(bytes.begin(), bytes.end(), buffer_.data() + used_);
            used_ += bytes.size();
        } else {
            put_slowly(bytes);
        }
    }
    void put_slowly(std::string_view bytes);

    int fd_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::string_view line_end_ = "\r\n";
    bool failed_ = false;
};

} // namespace cdf
