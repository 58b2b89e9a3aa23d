// CARDROLL: turns a CDF export into a PIM contacts file: a card per data
// record, opened by a delimiter line and listing the chosen fields, with
// every other line of the input carried over as a continuation line.

#include "cardroll.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "column_number.h"
#include "count_down.h"
#include "format.h"
#include "input.h"

using cdf::FieldNumber;

namespace {

constexpr std::string_view help_text
    = "Usage: cardroll [-d] [-o FILE] INPUT.CDF DELIMITER F1 [F2 ...] > Contacts.pim\n"
      "       cardroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into a PIM contacts file: a card for every line\n"
      "that begins with \"D\", and every other line carried over as a continuation\n"
      "line \"   | ...\" from its third character on.\n"
      "\n"
      "  -d, --data-lines  open a card only at a data line, one that begins with\n"
      "             D,\" (the letter D, a comma and a quote), so that a note line\n"
      "             that begins with D, such as Dallas TX\", stays in its card\n"
      "  -o FILE, --output FILE\n"
      "             write to FILE instead of standard output; FILE is replaced\n"
      "             only when the run succeeds, and else left as it was\n"
      "  --fields   list the fields of the first data line, numbered as cardroll\n"
      "             numbers them\n"
      "  -h, --help this help; --version, the version\n"
      "  --         end the options\n"
      "  INPUT.CDF  the CDF file to read, - for standard input\n"
      "  DELIMITER  opens every card, usually \"+p\"; one that reads as a number\n"
      "             (digits, perhaps behind blanks and a sign, as \"3\" or \"+3a\")\n"
      "             also names a field, written first on the card's first line,\n"
      "             indented, right after the delimiter and its blank\n"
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

// What opens every card, and the slots that can be written on it: a slot
// numbered 0 or below takes an empty field, which is left out.
struct Card {
    // The line end that closes the line before the card, then
    // "DELIMITER " with each of its line feeds as a line end, padded
    // with Line::field_copy bytes, so that it is copied as a field is.
    std::string padded_opening;
    std::size_t opening_size = 0;
    // The most bytes of a card: the opening and, for each slot, the indent,
    // the line end and the field text, which is shorter than a record, as
    // every record that Input gives is at most record_max bytes.
    std::size_t most_bytes = 0;
    // The field numbers of the slots numbered above 0, in the order
    // written.
    cdf::Fields fields;
    // Whether slots 0 and 1 are among them, and how many come behind.
    bool slot_0_written;
    bool slot_1_written;
    std::size_t later_count;
    // Whether only a data line opens a card, so that a note line that
    // begins with D stays inside its card.
    bool data_lines;
};

// A card's slots: slot 0 is the delimiter's own number, 0 unless it begins
// with digits; slot 1 and more follow.
Card card_of(std::string_view delimiter, const std::vector<FieldNumber>& slots, bool data_lines)
{
    assert(slots.size() >= 2);
    std::vector<FieldNumber> written;
    std::copy_if(
        slots.begin(), slots.end(), std::back_inserter(written), [](FieldNumber n) { return n > 0; });
    Card card{{}, 0, 0, cdf::Fields(written), slots[0] > 0, slots[1] > 0, 0, data_lines};
    card.later_count = written.size() - card.slot_0_written - card.slot_1_written;
    std::string opening = "\r\n";
    for (char c : cdf::format("%s ", delimiter))
        opening += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
    card.opening_size = opening.size();
    card.most_bytes = opening.size() + written.size() * (5 + cdf::record_max);
    card.padded_opening = opening.append(cdf::Line::field_copy, '\0');
    return card;
}

// A count of later slots that only the card knows.
constexpr std::size_t any_count = SIZE_MAX;

// The slots of a card, behind its opening: `field(i)` gives the field of
// the i-th slot written, and may throw MissingField, which leaves what came
// before it in the line. Empty fields are left out. Slot 1 alone is written
// without an indent, on the card's first line when it is the first; every
// other goes on an indented line of its own. `later` is the card's
// later_count, or any_count.
template <std::size_t later, class Field>
[[gnu::always_inline]] inline void write_slots(cdf::Line& line, const Card& card, Field field)
{
    auto write = [&](std::size_t i, bool indented) {
        if (std::string_view text = field(i); !text.empty()) {
            if (indented)
                line.text("   ");
            line.field(text);
            line.end();
        }
    };
    // The later slots, from the first-th written on, by steps laid out in
    // full.
    auto write_later = [&](std::size_t first) {
        const std::size_t count = later == any_count ? card.later_count : later;
        cdf::count_down(count, [&](std::size_t k) { write(first + count - k, true); });
    };
    // Each way that slots 0 and 1 may be written laid out apart, so that
    // the later slots have places known in advance.
    if (card.slot_0_written) {
        write(0, true);
        if (card.slot_1_written) {
            write(1, false);
            write_later(2);
        } else {
            write_later(1);
        }
    } else if (card.slot_1_written) {
        write(0, false);
        write_later(1);
    } else {
        write_later(0);
    }
}

// A card whose fields are taken one by one, so that what comes before a
// missing field is written before the run stops. It and the continuation
// line are kept out of the record loop, which has its registers for the
// cards of the quick walk; they take the record by value, so that the loop
// stores it only on their way.
[[gnu::noinline]] void write_card_slowly(cdf::Output& out, cdf::Record record, const Card& card)
{
    cdf::Record work = record.from(data_start);
    cdf::Line line(out, card.most_bytes);
    line.padded_text(card.padded_opening, card.opening_size);
    write_slots<any_count>(line, card, [&](std::size_t i) { return work.field(card.fields.number(i)); });
}

// Calls `f` with a card's count of later slots as a compile-time constant
// where it is small, as nearly every card's is, so that they are written
// with no count to dispatch on; with any_count where it is larger.
template <class F> void with_later_count(std::size_t count, F f)
{
    switch (count) {
    case 0:
        return f(std::integral_constant<std::size_t, 0>{});
    case 1:
        return f(std::integral_constant<std::size_t, 1>{});
    case 2:
        return f(std::integral_constant<std::size_t, 2>{});
    case 3:
        return f(std::integral_constant<std::size_t, 3>{});
    case 4:
        return f(std::integral_constant<std::size_t, 4>{});
    default:
        return f(std::integral_constant<std::size_t, any_count>{});
    }
}

// A card, its fields found by one quick walk where the record allows;
// `later` is the card's later_count, or any_count.
template <std::size_t later>
[[gnu::always_inline]] inline void write_card(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    cdf::Fields::Walk walk;
    if (!card.fields.walk(record, walk, data_start))
        return write_card_slowly(out, record, card);
    cdf::Line line(out, card.most_bytes);
    line.padded_text(card.padded_opening, card.opening_size);
    write_slots<later>(line, card, [&](std::size_t i) { return card.fields.field(record, walk, i); });
}

// A line carried over into the card before, from its third character on.
[[gnu::noinline]] void write_continuation(cdf::Output& out, cdf::Record record)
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

// A data record's card, or a continuation line carried over.
template <std::size_t later>
[[gnu::always_inline]] inline void write_record(cdf::Output& out, const cdf::Record& record, const Card& card)
{
    // So that a card has room in card.most_bytes.
    assert(record.text().size() <= cdf::record_max);
    if (card.data_lines ? cdf::is_data_line(record.text()) : record.text().front() == 'D')
        write_card<later>(out, record, card);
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
    run.output_to(command->output);
    const auto& operands = command->operands;
    std::string input_name = operands[0];
    std::vector<FieldNumber> slot_numbers;
    for (std::size_t i = 1; i < operands.size(); ++i)
        slot_numbers.push_back(cdf::column_number(operands[i]));
    Card card = card_of(operands[1], slot_numbers, command->data_lines);

    std::string slots;
    for (FieldNumber slot : slot_numbers)
        slots += cdf::format("%i ", slot);
    std::string header = cdf::format("%s\n"
                                     "*** Input CDF file: %s\n"
                                     "*** Field numbers used for output: %s\n\n",
        cdf::banner("CARDROLL", cdf::NameComma::none), input_name, slots);
    cdf::Input& input = run.open(input_name, header);

    run.out.write("+. Contacts.pim\n");
    with_later_count(card.later_count, [&](auto fixed) {
        constexpr std::size_t later = decltype(fixed)::value;
        cdf::for_each_record(input, cdf::Reading::keep_first,
            [&out = run.out, card](const cdf::Record& record) { write_record<later>(out, record, card); });
    });
    return 0;
}

} // namespace

int cardroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "Line number: %i\n\n\a\a", options, [&](cdf::Run& run) { return cardroll(run, argc, argv); });
}
