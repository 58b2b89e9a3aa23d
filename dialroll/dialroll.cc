// DIALROLL: turns a CDF export into a PHN phone list, one line per contact
// with a phone number: the number, taken by priority from up to five fields
// and cleaned of separators, and the name cut to 17 characters.

#include "dialroll.h"

#include <array>
#include <optional>
#include <string>

#include "column_number.h"
#include "format.h"
#include "input.h"
#include "utf8.h"

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: dialroll [-d] INPUT.CDF NAME F1 [F2 [F3 [F4 [F5]]]] > OUTPUT.PHN\n"
      "       dialroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into a PHN phone list: a line \"NUMBER|NAME\" for\n"
      "every record with a phone number.\n"
      "\n"
      "  -d, --data-lines  read only the data lines as records: those that begin\n"
      "             with D,\" (the letter D, a comma and a quote); every other\n"
      "             line, such as the continuation line Dallas TX\" of a note, is\n"
      "             passed over\n"
      "  --fields   list the fields of the first data line, numbered as dialroll\n"
      "             numbers them\n"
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

// The name field and the phone fields in order of priority.
struct Columns {
    FieldNumber name;
    std::array<FieldNumber, 5> phones;
};

void write_usage(cdf::Output& out)
{
    out.write(cdf::format("%s\n"
                          "\a\n\nError!\nCall of DIALROLL: DIALROLL <input CDF file> <name field> "
                          "<f1 [f2 [f3 [f4 [f5] ] ] ] > > <output PHN file>\n"
                          "See dialroll source file for details\n\n",
        cdf::banner("DIALROLL", cdf::NameComma::follows)));
}

// Whether a byte is one of " \t-/.", by a table rather than branches.
constexpr auto phone_separators = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" \t-/."))
        table[c] = true;
    return table;
}();

bool is_phone_separator(char c)
{
    return phone_separators[static_cast<unsigned char>(c)];
}

// The phone list's line of a record: the first phone text that is not
// empty, cleaned, the bar and the name.
void write_phone_line(cdf::Output& out, const cdf::Record& record, const Columns& columns)
{
    std::string_view name = cdf::cut_text(record.field(columns.name), name_width);
    std::string_view phone;
    for (FieldNumber field : columns.phones) {
        phone = record.field(field);
        if (!phone.empty())
            break;
    }
    if (phone.empty())
        return;
    cdf::Line line(out);
    line.text_without(phone, is_phone_separator);
    line.text("|");
    line.field(name);
    line.end();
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

    cdf::for_each_record(
        input, reading, [&](const cdf::Record& record) { write_phone_line(run.out, record, columns); });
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
