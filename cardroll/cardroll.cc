// CARDROLL: turns a CDF export into a PIM contacts file: a card per data
// record, opened by a delimiter line and listing the chosen fields, with
// every other line of the input carried over as a continuation line.

#include "cardroll.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "column_number.h"
#include "format.h"
#include "input.h"

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: cardroll [-d] INPUT.CDF DELIMITER F1 [F2 ...] > Contacts.pim\n"
      "       cardroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into a PIM contacts file: a card for every line\n"
      "that begins with \"D\", and every other line carried over as a continuation\n"
      "line \"   | ...\" from its third character on.\n"
      "\n"
      "  -d, --data-lines  open a card only at a data line, one that begins with\n"
      "             D,\" (the letter D, a comma and a quote), so that a note line\n"
      "             that begins with D, such as Dallas TX\", stays in its card\n"
      "  --fields   list the fields of the first data line, numbered as cardroll\n"
      "             numbers them\n"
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
      "line can't be taken.\n";

// A data line's fields start at its fourth character; a continuation line
// is carried over from its third.
constexpr std::size_t data_start = 3;
constexpr std::size_t continuation_start = 2;

std::string_view from(std::string_view text, std::size_t start)
{
    return start < text.size() ? text.substr(start) : std::string_view{};
}

// What opens every card, and the slots: the field numbers of a card in
// the order written.
struct Card {
    // "DELIMITER ", split at the line feeds it may hold; each piece ends
    // the line before and opens one.
    std::vector<std::string> opening;
    std::vector<FieldNumber> slots;
};

void write_card(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    cdf::Record work = record.from(data_start);
    cdf::Line line(out);
    for (const std::string& piece : card.opening) {
        line.end();
        line.text(piece);
    }
    // In a local, so that the bytes stored don't make it reload.
    std::span<const FieldNumber> slots = card.slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        std::string_view field = work.field(slots[i]);
        if (field.empty())
            continue;
        if (i != 1)
            line.text("   ");
        line.field(field);
        line.end();
    }
}

// A data record's card, or a continuation line carried over. With
// `data_lines` only a record that begins as a data line does opens a card,
// so that a note line that begins with D stays inside its card.
template <bool data_lines> void write_record(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    if (data_lines ? record.text().starts_with(cdf::data_line_start) : record.text().front() == 'D') {
        write_card(out, record, card);
    } else {
        cdf::Line(out).text("   | ");
        out.write(from(record.text(), continuation_start));
    }
}

int cardroll(cdf::Run& run, int argc, char* argv[])
{
    std::optional<cdf::Command> command = cdf::parse_command(argc, argv);
    if (!command || (command->request == cdf::Request::convert && command->operands.size() < 3)) {
        run.note(
            cdf::format("%s"
                        "\n*** Call: CARDROLL <CDFFILE> <delimiter> <f1 [f2 [f3 [..] ] ] > > <output.pim> "
                        "\n*** 1 to 20 field numbers can be given. Delimiter is usually \"+p\""
                        "\n*** Details see cardroll source file.\n\n",
                cdf::banner("CARDROLL", cdf::NameComma::follows)));
        return 1;
    }
    if (command->request != cdf::Request::convert)
        return run.answer(*command,
            {"CARDROLL", help_text, "contacts.cdf +p 2 3 4 6 > Contacts.pim", cdf::Reading::keep_first,
                data_start});
    const auto& operands = command->operands;
    std::string input_name = operands[0];
    Card card;
    std::string_view delimiter = operands[1];
    for (std::string opening = cdf::format("%s ", delimiter);;) {
        std::size_t lf = opening.find('\n');
        card.opening.push_back(opening.substr(0, lf));
        if (lf == std::string::npos)
            break;
        opening.erase(0, lf + 1);
    }
    // Slot 0 is the delimiter's own number, 0 unless it begins with digits.
    for (std::size_t i = 1; i < operands.size(); ++i)
        card.slots.push_back(cdf::column_number(operands[i]));

    std::string slots;
    for (FieldNumber slot : card.slots)
        slots += cdf::format("%i ", slot);
    std::string header = cdf::format("%s\n"
                                     "*** Input CDF file: %s\n"
                                     "*** Field numbers used for output: %s\n\n",
        cdf::banner("CARDROLL", cdf::NameComma::none), input_name, slots);
    cdf::Input& input = run.open(input_name, header);

    run.out.write("+. Contacts.pim\n");
    if (command->data_lines)
        cdf::for_each_record(input, cdf::Reading::keep_first,
            [&](const cdf::Record& record) { write_record<true>(run.out, record, card); });
    else
        cdf::for_each_record(input, cdf::Reading::keep_first,
            [&](const cdf::Record& record) { write_record<false>(run.out, record, card); });
    return 0;
}

} // namespace

int cardroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "Line number: %i\n\n\a\a", options, [&](cdf::Run& run) { return cardroll(run, argc, argv); });
}
