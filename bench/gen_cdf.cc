// Writes a deterministic, realistic CDF export of about SIZE megabytes to
// standard output: CR LF lines of id, name, phone, e-mail, category and note,
// a quarter without e-mail, some without phone, Latin-1 names, and every
// 50th record followed by a continuation line.
//   gen_cdf [SIZE_MB]      (default 200)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const first_names[] = {"Anna", "Bernd", "Clara", "Dieter", "Eva", "Frank", "Gisela", "Hans",
    "Ines", "J\xf6rg", "Karin", "Lutz", "Monika", "Norbert", "Olga", "Peter", "Renate", "Stefan", "Tanja",
    "Uwe", "Vera", "Werner", "Yvonne", "Z\xfcleyha"};
// Octal escapes stand where a hex digit follows: in "Sch\344fer", \xe4 would take in the f as
// well.
const char* const last_names[] = {"Meyer", "Schulz", "Hoffmann", "Wagner", "Becker", "M\xfcller", "Kraus",
    "Schneider", "Vogel", "Fischer", "Lehmann", "Neumann", "Wei\xdf", "Sch\344fer", "Koch", "Richter",
    "Klein", "Wolf", "Schr\366der", "Zimmermann"};
const char* const categories[] = {"Work", "Work Friends", "Friends", "Family", "Unfiled", "Business", "Club"};
const char* const notes[] = {
    "a note", "met at the fair", "call after 6 pm", "", "birthday in May", "ask for the office number", ""};

template <std::size_t N> const char* pick(const char* const (&list)[N], std::uint64_t r)
{
    return list[r % N];
}

// Must not be 0, as next() would then give 0 for good; the fixed start makes each run repeat the
// same output.
std::uint64_t state = 0x2002'1223'cdf0'0001;

std::uint64_t next()
{
    // Each xorshift step is reversible, so a nonzero state never becomes 0.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

std::string lower_ascii(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        // Unsigned, so that Latin-1 bytes compare as 128 and up and become x: "M\xfcller" gives
        // "mxller".
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (c < 128)
            out += static_cast<char>(c);
        else
            out += 'x';
    }
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    // Text that doesn't start with a number reads as 0, which skips the loop and leaves the output
    // empty.
    long long megabytes = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 200;
    const std::uint64_t target = static_cast<std::uint64_t>(megabytes) * 1000 * 1000;
    std::string out;
    out.reserve(1 << 20);
    std::uint64_t written = 0;
    char line[512];
    // `written` grows only when the buffer is flushed, so the output ends on a whole record and
    // overshoots the target by less than one buffer: SIZE 1 gives about 1.05 million bytes.
    for (std::uint64_t id = 1; written < target; ++id) {
        std::uint64_t r = next();
        const char* first = pick(first_names, r);
        const char* last = pick(last_names, r >> 8);
        char phone[40] = "";
        // Shifts bind tighter than &, so this tests three bits, and one value in eight leaves the
        // phone empty.
        if (r >> 16 & 7)
            (void)std::snprintf(phone, sizeof phone, "+49 %03u/%07u",
                static_cast<unsigned>(r >> 20 & 0x3ff) % 1000, static_cast<unsigned>(r >> 30) % 10000000);
        char email[96] = "";
        if (r >> 56 & 3)
            (void)std::snprintf(email, sizeof email, "%s.%s%u@example.com", lower_ascii(first).c_str(),
                lower_ascii(last).c_str(), static_cast<unsigned>(id % 100));
        // `length` counts the bytes stored only while the record fits in `line`; the present lists
        // keep it below 256.
        int length = std::snprintf(line, sizeof line, "D,\"%llu\",\"%s %s\",\"%s\",\"%s\",\"%s\",\"%s\"\r\n",
            static_cast<unsigned long long>(id), first, last, phone, email, pick(categories, r >> 40),
            pick(notes, r >> 48));
        out.append(line, static_cast<std::size_t>(length));
        // Doesn't begin with D, so cardroll carries it over, less its two blanks.
        if (id % 50 == 0)
            out += "  continued: see the office list\",\"\",\"\",\"\",\"\",\"\"\r\n";
        // The 1024 bytes spared hold one more record and its continuation, so `out` never outgrows
        // its reserve.
        if (out.size() >= (1 << 20) - 1024) {
            written += out.size();
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                return 1;
            out.clear();
        }
    }
    // fwrite may succeed while stdio still holds the bytes; fflush brings a late failure into the
    // exit status.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
