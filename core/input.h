#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "classify.h"
#include "readable.h"
#include "record.h"
#include "replaced_file.h"

namespace cdf {

struct FileStamp {
    std::int64_t size;
    std::int64_t modified_ns;
    bool operator==(const FileStamp&) const = default;
};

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

// Whether a line is a data line.
inline bool is_data_line(std::string_view line)
{
    return line.starts_with(data_line_start);
}

// An input file read in the DOS text convention: every CR byte is dropped
// and the first Ctrl-Z ends the input. Three bytes EF BB BF at its start are
// a byte-order mark, not data.
//
// It is read with read(2) in blocks into one buffer, and each block is
// classified once (see BlockIndex): its line feeds, its separators and its
// rare places. The record loop, read(), then has a fast part and a rare
// part. The fast part takes the records of the plain lines, which are
// nearly all, by index arithmetic alone: the line runs to the next line
// feed, the CR of a CR LF gives its place to the line feed, and its fields
// are found in the separator mask. It stops at the first line that
// is_rare_line() leaves to the rare part, or that the buffer doesn't hold
// whole. The rare part, read_rare(), refills the buffer, or reads the line
// a byte at a time and copies its record aside: a line with a stray CR or
// a separator that starts inside the one before, a line longer than a
// record, an empty line that the dropping reading joins to the next, a CR
// inside a data line's start, and a last line without a line feed. A
// Ctrl-Z ends the block where the classifying finds it.
class Input {
public:
    static constexpr std::size_t default_block_size = std::size_t{64} * 1024;

    // Opens the file for reading, or standard input for "-"; throws Failure
    // when it can't be opened. A directory counts as a file that can't be
    // opened. A kernel this machine can't run gives way to its best one.
    explicit Input(const std::string& name, std::size_t block_size = default_block_size,
        const Kernel& kernel = best_kernel());
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Calls `take` with each record from here on, as `reading` says, until
    // the input ends or `take` gives false. A record is numbered by the
    // lines read since the start, and stays valid until the next read; its
    // text is at most record_max bytes, its line feed counted. A
    // field text of it is followed by at least `Input::slack` readable
    // bytes. `take` is taken by value, so that what it refers to need not
    // be loaded again for each record: it refers to what it changes.
    template <Reading reading, class Take> void read(Take take);

    // The next record as `reading` says, or nullptr at the end of the
    // input.
    const Record* next_record(Reading reading);

    // Up to `size` bytes as they stand, none dropped, for a reading of its
    // own such as WholeLines; 0 at the end of the input. Throws Failure
    // when the input can't be read, or, with CopyFailure::at_once, when
    // the copy for a rewind can't be written.
    std::size_t read_bytes(char* to, std::size_t size);

    // What a failure to make or write the copy for a rewind does: fail the
    // rewind, as the DOS tools did, or the run at once (Fault::temporary_file).
    enum class CopyFailure { at_rewind, at_once };
    // Makes a later rewind possible before the first read: an input that
    // can't seek, such as a pipe, keeps a copy of what it reads in a
    // temporary file, which a rewind then reads.
    void keep_for_rewind(CopyFailure on_failure = CopyFailure::at_rewind);
    // Reads the input from its start again, numbering its lines from 1
    // again; throws Failure when it can't.
    void rewind();
    // The size and modification time of a regular input file, which a
    // change of the file between two readings changes; nothing for any
    // other input, and for the copy that a rewind reads.
    std::optional<FileStamp> stamp() const;
    // Whether `fd` is open on this very input file.
    bool is_same_file_as(int fd) const;
    // Whether `file` would replace this very input file.
    bool is_replaced_by(const ReplacedFile& file) const;
    // Whether a data line's start has stood right behind a CR that no line
    // feed followed, in what was read so far: the lines of such an export
    // end with CR alone, which the DOS convention drops, joining them.
    bool saw_cr_line_end() const { return cr_line_end_; }

    std::size_t block_size() const { return block_size_; }

    // Readable bytes behind every byte of the buffers, for copies of a
    // fixed size.
    static constexpr std::size_t slack = 64;

private:
    // Whether the fast part leaves a line to the rare part, which reads it
    // as the rules say. Declining a plain line only costs speed; taking one
    // that is not changes the output. The record text runs from `start`
    // to `last`, where the line feed is; `data_line_start_matched` bytes
    // of the line match a data line's start; the line's own line feed is
    // at `line_end`, and `rare_place` is the first rare place from the
    // line's start on.
    template <Reading reading>
    static bool is_rare_line(std::size_t data_line_start_matched, std::uint32_t start, std::uint32_t last,
        std::uint32_t line_end, std::uint32_t rare_place)
    {
        // A CR inside a data line's start, which the slow reading drops.
        bool cr_in_data_line_start
            = reading == Reading::data_lines && data_line_start_matched < data_line_start.size();
        // The record text with its line feed; it can't start behind the
        // line feed, but does start there for an empty line of the dropping
        // reading, which joins it to the next line.
        assert(start <= last + 1);
        std::uint32_t text_size = last + 1 - start;
        // An empty line so joined, or a line longer than a record.
        bool text_not_of_one_read = text_size == 0 || text_size > record_max;
        // A stray CR, or a separator that starts inside the one before.
        bool holds_rare_place = rare_place < line_end;
        return cr_in_data_line_start || text_not_of_one_read || holds_rare_place;
    }

    // How many bytes at `line` match a data line's start: all, or up to
    // the first that differs, which the line's line feed does if no other.
    static std::size_t data_line_start_matched(const char* line)
    {
        // A data line's start, and the mask of its bytes, as its first four
        // bytes read as a word.
        static constexpr auto data_line_word
            = std::bit_cast<std::uint32_t>(std::array<char, 4>{'D', ',', '"', 0});
        static constexpr auto data_line_mask
            = std::bit_cast<std::uint32_t>(std::array<unsigned char, 4>{0xFF, 0xFF, 0xFF, 0});
        std::uint32_t first;
        std::memcpy(&first, line, sizeof first);
        if ((first & data_line_mask) == data_line_word)
            return data_line_start.size();
        std::size_t matched = 0;
        while (line[matched] == data_line_start[matched])
            ++matched;
        return matched;
    }

    // Moves the cursors to where the fast part stopped: the unread bytes
    // from `begin` on, the first entries of the index that may lie there.
    void move_cursors(const std::uint32_t* line, const std::uint32_t* rare_place, std::uint32_t begin)
    {
        assert(begin <= end_);
        // Every entry before a cursor lies before the unread bytes.
        assert(line == index_.line_ends.begin() || line[-1] < begin);
        assert(rare_place == index_.rare_places.begin() || rare_place[-1] < begin);
        next_line_ = line;
        next_rare_place_ = rare_place;
        begin_ = begin;
    }

    // The buffer's bytes: the line feed before it, the unread part of a
    // line, a block, and the slack.
    std::size_t storage_size() const { return 1 + record_max + block_size_ + slack; }

    enum class Step { record, nothing, end };
    Step read_rare(Reading reading);
    bool refill();
    void skip_byte_order_mark();
    std::uint32_t next_line_end();
    Step read_slowly(Reading reading);
    int next_byte();
    void follow_cr(char byte);
    void skip_line();
    void clear_index();
    void copy_failed(int error);

    int fd_;
    // The system's error number of a failed open, taken before anything
    // else can change it.
    int open_error_;
    bool owns_fd_;
    std::string name_;
    const Kernel* kernel_;
    std::size_t block_size_;

    // The buffer holds the unread bytes [begin_, end_), with
    // 0 <= begin_ <= end_ <= record_max + block_size_, a line feed before
    // it and `slack` bytes behind its capacity; no CR stands right before
    // begin_. index_ covers [0, end_); the cursors point at the first
    // entries that may still lie at or behind begin_.
    std::unique_ptr<char[]> storage_;
    ReadableNote storage_readable_;
    char* buffer_;
    std::uint32_t begin_ = 0;
    std::uint32_t end_ = 0;
    BlockIndex index_;
    const std::uint32_t* next_line_;
    const std::uint32_t* next_rare_place_;

    // A record that read_slowly() took, CRs dropped: its text and its
    // separators; or the one that next_record() gives.
    std::unique_ptr<char[]> aside_;
    ReadableNote aside_readable_;
    std::unique_ptr<std::uint64_t[]> aside_separators_;
    Record record_{aside_.get(), 0, 0, aside_separators_.get(), 0};

    std::int64_t lines_ = 0;
    // How many bytes of a data line's start follow the last stray CR that
    // the slow reading dropped; its size when none are being followed.
    std::size_t matched_behind_cr_ = data_line_start.size();
    bool cr_line_end_ = false;
    bool ended_ = false;
    bool at_start_ = true;
    // Where the input starts: standard input may be a file read from its
    // middle.
    std::int64_t start_ = 0;
    // The copy that keep_for_rewind made, or -1; copy_failed_ when it
    // couldn't be made or written.
    int copy_fd_ = -1;
    bool copy_failed_ = false;
    bool copy_failure_at_once_ = false;
    bool reads_copy_ = false;
};

// Flattened, so that a job's work on a record is compiled into the loop,
// with no call for each record.
template <Reading reading, class Take> [[gnu::flatten]] void Input::read(Take take)
{
    for (;;) {
        // The fast part, from begin_ up to the first line that the buffer
        // doesn't hold whole or that is_rare_line() leaves to the rare part.
        // In locals, so that the stores of `take` don't make them reload.
        char* const buffer = buffer_;
        const std::uint64_t* const separator_starts = index_.separator_starts.get();
        const std::uint32_t* line = next_line_;
        const std::uint32_t* rare_place = next_rare_place_;
        std::uint32_t begin = begin_;
        while (*line < begin)
            ++line;
        while (*rare_place < begin)
            ++rare_place;
        // Each turn of the loop reads one line, so that a line's number
        // follows from its line feed's place in the list; it is worked out
        // only where a record's number is used.
        const std::uint32_t* const first_line = line;
        auto number = [&, lines_before = lines_] { return lines_before + (line - first_line) + 1; };
        bool taking = true;
        for (; taking && *line != Positions::sentinel; ++line) {
            const std::uint32_t line_end = *line;
            std::size_t matched = data_line_start.size();
            if constexpr (reading == Reading::data_lines) {
                // Another line is passed over, unless a CR stands where it
                // differs: that is dropped, and the rare part looks behind.
                matched = data_line_start_matched(buffer + begin);
                if (matched < data_line_start.size() && buffer[begin + matched] != '\r') {
                    begin = line_end + 1;
                    continue;
                }
            }
            // The record text ends with the line feed, which takes the place
            // of the CR of a CR LF.
            std::uint32_t last = line_end - ((buffer + line_end)[-1] == '\r' ? 1 : 0);
            std::uint32_t start = reading == Reading::keep_first ? begin : begin + 1;
            if (is_rare_line<reading>(matched, start, last, line_end, *rare_place))
                break;
            buffer[last] = '\n';
            begin = line_end + 1;
            taking = take(Record(buffer, start, last + 1, separator_starts, number(), true));
        }
        lines_ = number() - 1;
        move_cursors(line, rare_place, begin);
        if (!taking)
            return;
        // The rare part.
        Step step = read_rare(reading);
        if (step == Step::end || (step == Step::record && !take(record_)))
            return;
    }
}

// Reads the input to its end and calls `take` with each record. What a
// job's `take` reads for every record, such as its Fields, is best captured
// by value: what it reaches through a reference is loaded again after each
// byte that the output stores, which may be any byte.
template <class Take> void for_each_record(Input& input, Reading reading, Take take)
{
    auto each = [take](const Record& record) mutable {
        take(record);
        return true;
    };
    with_reading(reading, [&](auto fixed) { input.read<decltype(fixed)::value>(each); });
}

} // namespace cdf
