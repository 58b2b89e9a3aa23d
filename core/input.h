#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cdf {

// The longest record text that one read gives.
inline constexpr std::size_t record_max = 1023;

// An input file read in the DOS text convention: every CR byte is dropped
// and the first Ctrl-Z ends the input. It is read in blocks of `block_size`
// bytes into a buffer that rolls unread bytes forward, so memory stays the
// same whatever the size of the file. CRs are dropped as records are taken:
// the CR of a CR LF line end gives its place to the line feed, and only a
// CR elsewhere makes the buffered bytes move.
class Input {
public:
    static constexpr std::size_t default_block_size = std::size_t{64} * 1024;

    // Opens the file for reading; throws Failure when it can't be opened.
    // A directory counts as a file that can't be opened.
    explicit Input(const std::string& name, std::size_t block_size = default_block_size);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool at_end()
    {
        if (begin_ < end_ && buffer_[begin_] != '\r')
            return false;
        return at_end_slowly();
    }
    void skip_byte() { ++begin_; }
    // The bytes up to and including the next line feed, at most record_max.
    // The text stays valid until the next call.
    std::string_view take_record();
    void rewind();

private:
    bool at_end_slowly();
    bool refill();
    void drop_cr_from(std::size_t at);
    std::string_view take(std::size_t length)
    {
        std::string_view text(buffer_.data() + begin_, length);
        begin_ += length;
        return text;
    }

    int fd_;
    std::string name_;
    std::size_t block_size_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

// Reads one record. `keep_first` keeps the line's first character as the
// first character of the record text; otherwise it is dropped. Gives no
// record at the end of the input, also when the input ends right behind a
// dropped first character.
std::optional<std::string_view> cdf_read_record(Input& input, bool keep_first);

} // namespace cdf
