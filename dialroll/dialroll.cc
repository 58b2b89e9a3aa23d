// DIALROLL: turns a CDF export into a PHN phone list, one line per contact
// with a phone number: the number, taken by priority from up to five fields
// and cleaned of separators, and the name cut to 17 characters.

#include "dialroll.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "column_number.h"
#include "format.h"
#include "input.h"
#include "utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: dialroll [-d] [-o FILE] INPUT.CDF NAME F1 [F2 ... F5] > OUTPUT.PHN\n"
      "       dialroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into a PHN phone list: a line \"NUMBER|NAME\" for\n"
      "every record with a phone number.\n"
      "\n"
      "  -d, --data-lines  read only the data lines as records: those that begin\n"
      "             with D,\" (the letter D, a comma and a quote); every other\n"
      "             line, such as the continuation line Dallas TX\" of a note, is\n"
      "             passed over\n"
      "  -o FILE, --output FILE\n"
      "             write to FILE instead of standard output; FILE is replaced\n"
      "             only when the run succeeds, and else left as it was\n"
      "  --fields   list the fields of the first data line, numbered as dialroll\n"
      "             numbers them\n"
      "  -h, --help this help; --version, the version\n"
      "  --         end the options\n"
      "  INPUT.CDF  the CDF file to read, - for standard input\n"
      "  NAME       field number of the name (cut to 17 bytes, or to the last whole\n"
      "             character before them in a UTF-8 name)\n"
      "  F1 .. F5   field numbers of the phone number, in order of priority: the\n"
      "             first that is not empty is taken, cleaned of blanks, tabs,\n"
      "             \"-\", \"/\" and \".\"\n"
      "\n"
      "Fields are counted from each line's second character; the last field of a\n"
      "line can't be taken. Arguments after F5 are ignored.\n";

constexpr std::size_t name_width = 17;

constexpr std::size_t phone_fields = 5;

// The name field and the phone fields in order of priority.
struct Columns {
    FieldNumber name;
    std::array<FieldNumber, phone_fields> phones;
};

void write_usage(cdf::Output& out)
{
    out.write(cdf::format("%s\n"
                          "\a\n\nError!\nCall of DIALROLL: DIALROLL <input CDF file> <name field> "
                          "<f1 [f2 [f3 [f4 [f5] ] ] ] > > <output PHN file>\n"
                          "See dialroll source file for details\n\n",
        cdf::banner("DIALROLL", cdf::NameComma::follows)));
}

// Bit i says whether byte i of the 16 from `bytes` on is one of " \t-/.",
// which a phone number is cleaned of.
std::uint32_t phone_separators(const char* bytes)
{
#ifdef __SSE2__
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    auto is = [&](char c) { return _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)); };
    __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(' '), is('\t')), _mm_or_si128(is('-'), is('/'))), is('.'));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(any));
#else
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= std::uint32_t{std::string_view(" \t-/.").find(bytes[i]) != std::string_view::npos} << i;
    return bits;
#endif
}

[[gnu::always_inline]] inline void write_phone_line(
    cdf::Output& out, std::string_view name, std::string_view phone)
{
    name = cdf::cut_text(name, name_width);
    cdf::Line line(out, phone.size() + name.size() + 3);
    line.field_without(phone, phone_separators);
    line.text("|");
    line.field(name);
    line.end();
}

// The phone list's line of a record: the first phone text that is not
// empty, cleaned, the bar and the name. `field(i)` gives the name for 0 and
// the phones in order of priority from 1 on.
template <class Field> [[gnu::always_inline]] inline void write_first_phone(cdf::Output& out, Field field)
{
    std::string_view name = field(0);
    for (std::size_t i = 1; i <= phone_fields; ++i)
        if (std::string_view phone = field(i); !phone.empty())
            return write_phone_line(out, name, phone);
}

// The same from a record: found in one walk when it has every field, else
// each field looked for only when it is needed, so that a missing one that
// isn't stops the run only then.
[[gnu::always_inline]] inline void write_phone_line(
    cdf::Output& out, const cdf::Record& record, const cdf::Fields& fields)
{
    cdf::Fields::Walk walk;
    if (fields.walk(record, walk))
        write_first_phone(out, [&](std::size_t i) { return fields.field(record, walk, i); });
    else
        write_first_phone(out, [&](std::size_t i) { return record.field(fields.number(i)); });
}

int dialroll(cdf::Run& run, int argc, char* argv[])
{
    std::optional<cdf::Command> command = cdf::parse_command(argc, argv);
    if (!command || (command->request == cdf::Request::convert && command->operands.size() < 3)) {
        write_usage(run.out);
        return 1;
    }
    if (command->request != cdf::Request::convert)
        return run.answer(*command,
            {"DIALROLL", help_text, "contacts.cdf 2 3 4 5 > contacts.phn", cdf::Reading::drop_first, 0});
    run.output_to(command->output);
    const auto& operands = command->operands;
    std::string input_name = operands[0];
    Columns columns{cdf::column_number(operands[1]), {}};
    for (std::size_t i = 0; i < columns.phones.size() && 2 + i < operands.size(); ++i)
        columns.phones[i] = cdf::column_number(operands[2 + i]);
    cdf::Reading reading = command->data_lines ? cdf::Reading::data_lines : cdf::Reading::drop_first;

    const auto& phones = columns.phones;
    std::string header
        = cdf::format("%s\n"
                      "*** Input CDF file: %s\n"
                      "*** Field numbers: Name: %i, Prio1: %i, Prio2: %i, Prio3: %i, Prio4: %i, Prio5: %i\n"
                      "*** Please wait while processing input file.....\n\n",
            cdf::banner("DIALROLL", cdf::NameComma::follows), input_name, columns.name, phones[0], phones[1],
            phones[2], phones[3], phones[4]);
    cdf::Input& input = run.open(input_name, header);

    cdf::Fields fields({columns.name, phones[0], phones[1], phones[2], phones[3], phones[4]});
    cdf::for_each_record(input, reading,
        [&out = run.out, fields](const cdf::Record& record) { write_phone_line(out, record, fields); });
    if (columns.name == 0 && phones[0] == 0)
        run.note("DIALROLL:\a\nNothing to do, no valid column for name or phone number given!\n\n");
    return 0;
}

} // namespace

int dialroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "Line number: %i\n\n\a\a", options, [&](cdf::Run& run) { return dialroll(run, argc, argv); });
}
