#pragma once

#include <cstdint>

#include "spill.h"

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
// lie any number of lines ahead.
class NoteEnds : public SpilledQueue<NoteEnd> {
public:
    NoteEnds() : SpilledQueue(4096) { }
};

} // namespace vcardroll
