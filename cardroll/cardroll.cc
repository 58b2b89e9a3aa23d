// CARDROLL: turns a CDF export into a PIM contacts file: a card per data
// record, opened by a delimiter line and listing the chosen fields, with
// every other line of the input carried over as a continuation line.

#include "cardroll.h"

#include <algorithm>
#include <cassert>
#include <optional>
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

// What opens every card, and the slots: the field numbers of a card in
// the order written.
struct Card {
    // A piece of "DELIMITER ", which is split at the line feeds it may
    // hold: each ends the line before and opens one. Readable bytes follow
    // it, so that it is copied as a field is.
    struct Piece {
        std::string padded;
        std::size_t size;
        std::string_view text() const { return {padded.data(), size}; }
    };
    // The piece before the first line feed, and those behind each.
    Piece first_piece;
    std::vector<Piece> later_pieces;
    // The most bytes of a card besides its field texts: the opening and,
    // for each slot, the indent and the line end, line ends counted.
    std::size_t frame_size = 0;
    // The most times one field is written on a card: the field texts of a
    // card are no longer than this many times the record's text.
    std::size_t most_repeated = 0;
    // The slots' field numbers, and how many they are.
    cdf::Fields slots;
    std::size_t slot_count;
};

// A card has slot 0, the delimiter's own number, and slot 1 at least.
Card card_of(std::string_view delimiter, const std::vector<FieldNumber>& slots)
{
    assert(slots.size() >= 2);
    Card card{{}, {}, 5 * slots.size(), 0, cdf::Fields(slots), slots.size()};
    for (FieldNumber slot : slots)
        card.most_repeated = std::max<std::size_t>(card.most_repeated,
            slot > 0 ? static_cast<std::size_t>(std::count(slots.begin(), slots.end(), slot)) : 0);
    std::string opening = cdf::format("%s ", delimiter);
    for (std::string_view rest = opening;;) {
        std::size_t lf = rest.find('\n');
        std::string_view piece = rest.substr(0, lf);
        Card::Piece padded{std::string(piece).append(cdf::Input::slack, '\0'), piece.size()};
        if (rest.size() == opening.size())
            card.first_piece = padded;
        else
            card.later_pieces.push_back(padded);
        card.frame_size += piece.size() + 2;
        if (lf == std::string_view::npos)
            break;
        rest.remove_prefix(lf + 1);
    }
    return card;
}

// A piece of the opening: it ends the line before and opens one.
[[gnu::always_inline]] inline void write_piece(cdf::Line& line, const Card::Piece& piece)
{
    line.end();
    line.field(piece.text());
}

// The field of slot `i`, which is not empty: on the card's first line for
// slot 1, else on a line of its own.
[[gnu::always_inline]] inline void write_slot(cdf::Line& line, std::size_t i, std::string_view field)
{
    if (i != 1)
        line.text("   ");
    line.field(field);
    line.end();
}

// A card whose fields are taken one by one, so that what comes before a
// missing field is written before the run stops.
void write_card_slowly(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    cdf::Record work = record.from(data_start);
    auto write_opening = [&](const Card::Piece& piece) {
        cdf::Line line(out, piece.size + 2);
        write_piece(line, piece);
    };
    write_opening(card.first_piece);
    for (const Card::Piece& piece : card.later_pieces)
        write_opening(piece);
    for (std::size_t i = 0; i < card.slot_count; ++i) {
        std::string_view field = work.field(card.slots.number(i));
        if (field.empty())
            continue;
        cdf::Line line(out, field.size() + 5);
        write_slot(line, i, field);
    }
}

[[gnu::always_inline]] inline void write_card(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    cdf::Fields::Walk walk;
    if (!card.slots.find(record.from(data_start), walk))
        return write_card_slowly(out, record, card);
    // In a local, so that the bytes stored don't make it reload.
    const std::size_t slots = card.slot_count;
    cdf::Line line(out, card.frame_size + card.most_repeated * record.text().size());
    write_piece(line, card.first_piece);
    for (const Card::Piece& piece : card.later_pieces)
        write_piece(line, piece);
    // An empty field is left out. Slots 0 and 1 are on every card, laid
    // out apart, for slot 1 alone goes without an indent.
    if (std::string_view field = card.slots.field(walk, 0); !field.empty())
        write_slot(line, 0, field);
    if (std::string_view field = card.slots.field(walk, 1); !field.empty())
        write_slot(line, 1, field);
    for (std::size_t i = 2; i < slots; ++i)
        if (std::string_view field = card.slots.field(walk, i); !field.empty())
            write_slot(line, i, field);
}

// A line carried over into the card before, from its third character on.
[[gnu::always_inline]] inline void write_continuation(cdf::Output& out, const cdf::Record& record)
{
    std::string_view rest = record.text().substr(std::min(record.text().size(), continuation_start));
    bool ended = rest.ends_with('\n');
    if (ended)
        rest.remove_suffix(1);
    cdf::Line line(out, 5 + rest.size() + 2);
    line.text("   | ");
    line.field(rest);
    if (ended)
        line.end();
}

// A data record's card, or a continuation line carried over. With
// `data_lines` only a record that begins as a data line does opens a card,
// so that a note line that begins with D stays inside its card.
template <bool data_lines>
[[gnu::always_inline]] inline void write_record(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    if (data_lines ? record.text().starts_with(cdf::data_line_start) : record.text().front() == 'D')
        write_card(out, record, card);
    else
        write_continuation(out, record);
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
    // Slot 0 is the delimiter's own number, 0 unless it begins with digits.
    std::vector<FieldNumber> slot_numbers;
    for (std::size_t i = 1; i < operands.size(); ++i)
        slot_numbers.push_back(cdf::column_number(operands[i]));
    Card card = card_of(operands[1], slot_numbers);

    std::string slots;
    for (FieldNumber slot : slot_numbers)
        slots += cdf::format("%i ", slot);
    std::string header = cdf::format("%s\n"
                                     "*** Input CDF file: %s\n"
                                     "*** Field numbers used for output: %s\n\n",
        cdf::banner("CARDROLL", cdf::NameComma::none), input_name, slots);
    cdf::Input& input = run.open(input_name, header);

    run.out.write("+. Contacts.pim\n");
    if (command->data_lines)
        cdf::for_each_record(input, cdf::Reading::keep_first,
            [&out = run.out, card](const cdf::Record& record) { write_record<true>(out, record, card); });
    else
        cdf::for_each_record(input, cdf::Reading::keep_first,
            [&out = run.out, card](const cdf::Record& record) { write_record<false>(out, record, card); });
    return 0;
}

} // namespace

int cardroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "Line number: %i\n\n\a\a", options, [&](cdf::Run& run) { return cardroll(run, argc, argv); });
}
