#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "classify.h"
#include "record.h"

namespace cdf {

// How the lines of the input become records.
enum class Reading {
    drop_first, // every line is a record, its first character dropped
    keep_first, // every line is a record, its first character kept
    data_lines, // only a data line is a record, its "D" dropped
};

// Calls `f` with `reading` as a compile-time constant, a
// std::integral_constant, so that the record loop is built once for each.
template <class F> void with_reading(Reading reading, F f)
{
    switch (reading) {
    case Reading::drop_first:
        return f(std::integral_constant<Reading, Reading::drop_first>{});
    case Reading::keep_first:
        return f(std::integral_constant<Reading, Reading::keep_first>{});
    case Reading::data_lines:
        return f(std::integral_constant<Reading, Reading::data_lines>{});
    }
}

// A data line begins with the letter D, a comma and the quote that opens
// its first field; a note line that begins with D does not, in real text.
inline constexpr std::string_view data_line_start = "D,\"";

// An input file read in the DOS text convention: every CR byte is dropped
// and the first Ctrl-Z ends the input. Three bytes EF BB BF at its start are
// a byte-order mark, not data.
//
// It is read with read(2) in blocks into one buffer, and each block is
// classified once (see BlockIndex): its line feeds, its separators and its
// stray CRs. A record whose line is plain, which is nearly every one, is
// then taken by index arithmetic alone (take_plain_lines): the line runs to
// the next line feed, the CR of a CR LF gives its place to the line feed,
// and its fields are found in the separator mask. The lines that are not
// plain are read a byte at a time by read_slowly(), which copies the record
// aside: a line with a stray CR, a line longer than a record, an empty line
// that the dropping reading joins to the next, and a last line without a
// line feed. A Ctrl-Z ends the block where the classifying finds it.
class Input {
public:
    static constexpr std::size_t default_block_size = std::size_t{64} * 1024;

    // Opens the file for reading, or standard input for "-"; throws Failure
    // when it can't be opened. A directory counts as a file that can't be
    // opened. A kernel this machine can't run gives way to its best one.
    explicit Input(
        const std::string& name, std::size_t block_size = default_block_size, Kernel kernel = best_kernel());
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The next record as `reading` says, numbered by the lines read since
    // the start, or nullptr at the end of the input. It stays valid until
    // the next call. A field text of it is followed by at least
    // `Input::slack` readable bytes.
    const Record* next_record(Reading reading);

    // Makes a later rewind possible before the first read: an input that
    // can't seek, such as a pipe, keeps a copy of what it reads in a
    // temporary file, which a rewind then reads.
    void keep_for_rewind();
    // Reads the input from its start again, numbering its lines from 1
    // again; throws Failure when it can't.
    void rewind();
    // Whether `fd` is open on this very input file.
    bool is_same_file_as(int fd) const;

    // Readable bytes behind every byte of the buffers, for copies of a
    // fixed size.
    static constexpr std::size_t slack = 64;

private:
    template <Reading reading, class Take> friend void for_each_record(Input& input, Take take);

    // Takes the records of the plain lines from begin_ on by index
    // arithmetic alone, at most `most` of them, passing over the lines that
    // the data-line reading passes over. Stops at the first line that is not
    // plain, or that the buffer doesn't hold whole.
    template <Reading reading, class Take> void take_plain_lines(Take& take, std::int64_t most);

    bool refill();
    void skip_byte_order_mark();
    std::uint32_t next_line_end();
    enum class Step { record, passed_over, end };
    Step read_slowly(Reading reading);
    int next_byte();
    void skip_line();

    int fd_;
    bool owns_fd_;
    std::string name_;
    Kernel kernel_;
    std::size_t block_size_;

    // The buffer holds the unread bytes [begin_, end_), with
    // 0 <= begin_ <= end_ <= record_max + block_size_, and `slack` bytes
    // behind its capacity. index_ covers [0, end_); the cursors point at the
    // first entries that may still lie at or behind begin_.
    std::unique_ptr<char[]> buffer_;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    BlockIndex index_;
    std::uint32_t next_line_ = 0;
    const std::uint32_t* next_stray_cr_;

    // A record that read_slowly() took, CRs dropped: its text and its
    // separators.
    std::unique_ptr<char[]> aside_;
    std::unique_ptr<std::uint64_t[]> aside_separators_;

    Record record_{aside_.get(), 0, 0, aside_separators_.get(), 0};
    std::int64_t lines_ = 0;
    bool ended_ = false;
    bool at_start_ = true;
    // Where the input starts: standard input may be a file read from its
    // middle.
    std::int64_t start_ = 0;
    // The copy that keep_for_rewind made, or -1; copy_failed_ when it
    // couldn't be made or written.
    int copy_fd_ = -1;
    bool copy_failed_ = false;
};

template <Reading reading, class Take> void Input::take_plain_lines(Take& take, std::int64_t most)
{
    // In locals, so that the writes of `take` don't make them reload.
    char* buffer = buffer_.get();
    const std::uint32_t* line_ends = index_.line_ends.begin();
    const std::uint64_t* separator_starts = index_.separator_starts.get();
    const std::uint32_t* stray_cr = next_stray_cr_;
    std::uint32_t begin = begin_;
    std::int64_t lines = lines_;
    std::int64_t taken = 0;
    std::uint32_t line = next_line_;
    while (line_ends[line] < begin)
        ++line;
    for (; taken < most; ++line) {
        std::uint32_t line_end = line_ends[line];
        if (line_end == Positions::sentinel)
            break;
        if constexpr (reading == Reading::data_lines) {
            // The first byte that differs from a data line's start, which
            // the line feed does if nothing before it: a CR there is
            // dropped, and the slow reading looks behind it.
            std::size_t k = 0;
            while (k < data_line_start.size() && buffer[begin + k] == data_line_start[k])
                ++k;
            if (k < data_line_start.size()) {
                if (buffer[begin + k] == '\r')
                    break;
                ++lines;
                begin = line_end + 1;
                continue;
            }
        }
        // The record text ends with the line feed, which takes the place of
        // the CR of a CR LF; a plain line gives a text of 1 to record_max
        // bytes and holds nothing rare.
        std::uint32_t last = line_end > begin && buffer[line_end - 1] == '\r' ? line_end - 1 : line_end;
        std::uint32_t start = reading == Reading::keep_first ? begin : begin + 1;
        if (start > last || last - start >= record_max)
            break;
        while (*stray_cr < begin)
            ++stray_cr;
        if (*stray_cr < line_end)
            break;
        buffer[last] = '\n';
        begin = line_end + 1;
        ++lines;
        ++taken;
        Record record(buffer, start, last + 1, separator_starts, lines);
        take(record);
    }
    assert(begin <= end_);
    next_line_ = line;
    next_stray_cr_ = stray_cr;
    begin_ = begin;
    lines_ = lines;
    // Every entry before a cursor lies before the unread bytes.
    assert(line == 0 || line_ends[line - 1] < begin);
    assert(stray_cr == index_.after_stray_cr.begin() || stray_cr[-1] < begin);
}

// Reads the input to its end and calls `take` with each record, the
// reading fixed when it is compiled.
template <Reading reading, class Take> void for_each_record(Input& input, Take take)
{
    while (const Record* record = input.next_record(reading)) {
        take(*record);
        input.take_plain_lines<reading>(take, INT64_MAX);
    }
}

// Reads the input to its end and calls `take` with each record.
template <class Take> void for_each_record(Input& input, Reading reading, Take take)
{
    with_reading(reading, [&](auto fixed) { for_each_record<decltype(fixed)::value>(input, take); });
}

} // namespace cdf
