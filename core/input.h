#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cdf {

// The longest record text that one read gives.
inline constexpr std::size_t record_max = 1023;

// How the lines of the input become records.
enum class Reading {
    drop_first, // every line is a record, its first character dropped
    keep_first, // every line is a record, its first character kept
    data_lines, // only a line that begins with "D" is a record, the "D" dropped
};

// An input file read in the DOS text convention: every CR byte is dropped
// and the first Ctrl-Z ends the input. Three bytes EF BB BF at its start are
// a byte-order mark, not data. It is read in blocks of `block_size`
// bytes into a buffer that rolls unread bytes forward, so memory stays the
// same whatever the size of the file. CRs are dropped as records are taken:
// the CR of a CR LF line end gives its place to the line feed, and only a
// CR elsewhere makes the buffered bytes move.
class Input {
public:
    static constexpr std::size_t default_block_size = std::size_t{64} * 1024;

    // Opens the file for reading, or standard input for "-"; throws Failure
    // when it can't be opened. A directory counts as a file that can't be
    // opened.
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
    // The next byte; only when not at_end().
    char peek() const { return buffer_[begin_]; }
    void skip_byte() { ++begin_; }
    // The bytes up to and including the next line feed, at most record_max.
    // The text stays valid until the next call.
    std::string_view take_record();
    // Passes over the bytes up to and including the next line feed.
    void skip_line();

    // Makes a later rewind possible before the first read: an input that
    // can't seek, such as a pipe, keeps a copy of what it reads in a
    // temporary file, which a rewind then reads.
    void keep_for_rewind();
    // Reads the input from its start again; throws Failure when it can't.
    void rewind();
    // Whether `fd` is open on this very input file.
    bool is_same_file_as(int fd) const;

private:
    bool at_end_slowly();
    bool refill();
    void skip_byte_order_mark();
    void drop_cr_from(std::size_t at);
    std::string_view take(std::size_t length)
    {
        std::string_view text(buffer_.data() + begin_, length);
        begin_ += length;
        return text;
    }

    int fd_;
    bool owns_fd_;
    // Where the input starts: standard input may be a file read from its middle.
    std::int64_t start_ = 0;
    std::string name_;
    std::size_t block_size_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool at_start_ = true;
    // The copy that keep_for_rewind made, or -1; copy_failed_ when it
    // couldn't be made or written.
    int copy_fd_ = -1;
    bool copy_failed_ = false;
};

// Reads one record as `reading` says and counts in `lines` each line that it
// reads, a record or passed over. Gives no record at the end of the input,
// also when the input ends right behind a dropped first character.
std::optional<std::string_view> cdf_read_record(Input& input, Reading reading, std::int64_t& lines);

// Reads the input to its end and calls `take` with each record's text,
// counting the lines from 1 in `lines`. With data lines, the rest of a line
// longer than a record is passed over.
template <class Take> void for_each_record(Input& input, Reading reading, std::int64_t& lines, Take take)
{
    lines = 0;
    while (auto record = cdf_read_record(input, reading, lines)) {
        bool cut = record->back() != '\n';
        take(*record);
        if (cut && reading == Reading::data_lines)
            input.skip_line();
    }
}

} // namespace cdf
