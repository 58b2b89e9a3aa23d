// CARDROLL: turns a CDF export into a PIM contacts file: a card per data
// record, opened by a delimiter line and listing the chosen fields, with
// every other line of the input carried over as a continuation line.

#include "cardroll.h"

#include <optional>
#include <string>
#include <vector>

#include "column_number.h"
#include "input.h"

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: cardroll INPUT.CDF DELIMITER F1 [F2 ...] > Contacts.pim\n"
      "       cardroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into a PIM contacts file: a card for every line\n"
      "that begins with \"D\", and every other line carried over as a continuation\n"
      "line \"   | ...\" from its third character on.\n"
      "\n"
      "  --fields   list the fields of the first line that begins with \"D\",\n"
      "             numbered as cardroll numbers them\n"
      "  --         end the options\n"
      "  INPUT.CDF  the CDF file to read, - for standard input\n"
      "  DELIMITER  opens every card, usually \"+p\"; if it begins with digits, that\n"
      "             field is written first\n"
      "  F1         field number written on the card's first line, after the\n"
      "             delimiter\n"
      "  F2 ...     field numbers written on indented lines below it; empty fields\n"
      "             are left out\n"
      "\n"
      "Fields are counted from a data line's fourth character; the last field of a\n"
      "line can't be taken.\n"
      "\n"
      "Example:\n"
      "  cardroll examples/contacts.cdf +p 2 3 4 6 > Contacts.pim\n";

// A data line's fields start at its fourth character; a continuation line
// is carried over from its third.
constexpr std::size_t data_start = 3;
constexpr std::size_t continuation_start = 2;

std::string_view from(std::string_view text, std::size_t start)
{
    return start < text.size() ? text.substr(start) : std::string_view{};
}

// Writes a card; `card_start` ends the line before and opens the card with
// the delimiter and a blank.
void write_card(cdf::Output& out, const cdf::Record& record, std::string_view card_start,
    const std::vector<FieldNumber>& slots)
{
    cdf::Record work = record.from(data_start);
    out.write(card_start);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::string_view field = work.field(slots[i]);
        if (field.empty())
            continue;
        if (i != 1)
            out.write_within_line("   ");
        out.write_field(field);
        out.end_line();
    }
}

int cardroll(cdf::Run& run, int argc, char* argv[])
{
    std::optional<cdf::Command> command = cdf::parse_command(argc, argv, false);
    if (!command || (command->request == cdf::Request::convert && command->operands.size() < 3)) {
        run.note(cdf::banner("CARDROLL,")
            + "\n*** Call: CARDROLL <CDFFILE> <delimiter> <f1 [f2 [f3 [..] ] ] > > <output.pim> "
              "\n*** 1 to 20 field numbers can be given. Delimiter is usually \"+p\""
              "\n*** Details see cardroll source file.\n\n");
        return 1;
    }
    if (command->request != cdf::Request::convert)
        return run.answer(*command, {"CARDROLL", help_text, cdf::Reading::keep_first, data_start});
    const auto& operands = command->operands;
    std::string input_name = operands[0];
    std::string card_start = std::string("\n") + operands[1] + " ";
    // Slot 0 is the delimiter's own number, 0 unless it begins with digits.
    std::vector<FieldNumber> slots;
    for (std::size_t i = 1; i < operands.size(); ++i)
        slots.push_back(cdf::column_number(operands[i]));

    std::string header = cdf::banner("CARDROLL") + "\n*** Input CDF file: " + input_name
        + "\n*** Field numbers used for output: ";
    for (FieldNumber slot : slots)
        header += std::to_string(slot) + " ";
    run.note(header + "\n\n");
    cdf::Input& input = run.open(input_name);

    run.out.write("+. Contacts.pim\n");
    cdf::for_each_record(input, cdf::Reading::keep_first, [&](const cdf::Record& record) {
        if (record.text().front() == 'D') {
            write_card(run.out, record, card_start, slots);
        } else {
            run.out.write_within_line("   | ");
            run.out.write(from(record.text(), continuation_start));
        }
    });
    return 0;
}

} // namespace

int cardroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    cdf::Run run({"Line number: ", "\n\n\a\a"}, options);
    return run.execute([&] { return cardroll(run, argc, argv); });
}
