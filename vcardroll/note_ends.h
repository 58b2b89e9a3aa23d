#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcardroll {

// Where the note of --note last may end in a contact that has continuation
// lines: of those lines, counted from 1, the last that ends with a quote
// and the last that isn't blank (blanks and tabs alone); 0 for none.
struct NoteEnd {
    std::int64_t last_quoted = 0;
    std::int64_t last_visible = 0;
};

// The note ends of the contacts that have continuation lines, in their
// order. The whole-input check adds them; the card pass, which writes a
// note as it reads its lines, takes them back, since where a note ends may
// lie any number of lines ahead. Up to `held` of them are kept in memory
// and the rest in a temporary file, so that memory stays the same however
// many contacts have them.
class NoteEnds {
public:
    explicit NoteEnds(std::size_t held = 4096) : capacity_(held) { held_.reserve(capacity_); }
    ~NoteEnds();
    NoteEnds(const NoteEnds&) = delete;
    NoteEnds& operator=(const NoteEnds&) = delete;

    // Adds the note end of the next contact; throws Failure when the
    // temporary file can't be made or written.
    void add(NoteEnd end);
    // Ends the adding: next() gives them again from the first.
    void rewind();
    // The note end of the next contact; throws Failure when the temporary
    // file can't be read.
    NoteEnd next();

private:
    void spill();
    void refill();

    std::size_t capacity_;
    // While adding, the ends not yet in the file; while taking, the ends
    // read from it, of which `taken_` are taken.
    std::vector<NoteEnd> held_;
    std::size_t taken_ = 0;
    // The temporary file, made when held_ first fills; -1 before.
    int fd_ = -1;
};

} // namespace vcardroll
