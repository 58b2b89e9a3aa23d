// VCARDROLL: turns a CDF export into vCards (RFC 2426 and RFC 6350), which
// phones, mail programs and online address books import: a card for each
// data line and the continuation lines of its note.

#include "vcardroll.h"

#include <cstring>
#include <string>
#include <vector>

#include "card.h"
#include "charset.h"
#include "command.h"
#include "contact.h"
#include "failure.h"
#include "format.h"
#include "note_ends.h"
#include "settings.h"
#include "uid_plan.h"
#include "utf8.h"
#include "vcard.h"

using cdf::FieldNumber;

namespace vcardroll {

namespace {

constexpr std::string_view help_text
    = "Usage: vcardroll --name N [OPTIONS] INPUT.CDF [-o contacts.vcf]\n"
      "       vcardroll --fields [--charset CS] INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into vCards: one for each data line (a line\n"
      "that begins with D,\") and the continuation lines behind it.\n"
      "\n"
      "  --name N          the field of the contact's full name\n"
      "  --family N, --given N, --additional N, --prefix N, --suffix N\n"
      "                    the fields of the name's parts, for N (and for FN\n"
      "                    without --name); --name, --family or --given is\n"
      "                    required\n"
      "  --tel N[:TYPE]    a phone field; TYPE voice (the default), cell, home,\n"
      "                    work, fax, pager, text, video or pref\n"
      "  --email N[:TYPE]  an e-mail field, an EMAIL for each of its addresses;\n"
      "                    TYPE home, work or pref\n"
      "  --adr N[,N...][:TYPE]\n"
      "                    a postal address: the fields of the street, city,\n"
      "                    region, postal code and country (0 for none), or\n"
      "                    one field that holds it whole; TYPE home, work or\n"
      "                    pref\n"
      "  --org N, --title N, --role N, --nickname N, --url N\n"
      "                    the organisation, title, role, a nickname, a web\n"
      "                    address\n"
      "  --bday N          the birthday, when a date: YYYY-MM-DD, YYYYMMDD or\n"
      "                    --MMDD\n"
      "  --categories N    a category field; all of them make one CATEGORIES\n"
      "  --note N          the note, from field N\n"
      "  --note last       the note, from the last field of the data line on\n"
      "                    through its continuation lines, up to the last\n"
      "                    line that ends with a quote\n"
      "  --uid N           make the card's UID from field N, a contact's id,\n"
      "                    instead of from its data line\n"
      "  --charset CS      the export's character set: utf-8 (the default),\n"
      "                    latin1, cp1252, cp850 or cp437\n"
      "  --vcard 3.0|4.0   the vCard version written (default 3.0)\n"
      "  --fields          list the fields of the first data line\n"
      "  -o FILE, --output FILE\n"
      "                    write to FILE instead of standard output; FILE is\n"
      "                    replaced only when the run succeeds\n"
      "  -h, --help        this help; --version, the version\n"
      "  --                end the options\n"
      "  INPUT.CDF         the CDF file to read, - for standard input\n"
      "\n"
      "Fields are counted from a data line's fourth character, as cardroll counts\n"
      "them, from 1 to 32767. --tel, --email, --adr and --categories may be\n"
      "given more than once, and types combine (--tel 3:cell,pref); the\n"
      "properties are written in the order given, and an empty field writes\n"
      "none. Every card has a UID, the same for the same contact on every run.\n"
      "A contact without a name takes its FN from its first e-mail address or\n"
      "phone number, else its organisation; one with none of these is passed\n"
      "over and counted. A UTF-8 export is checked whole before the first card\n"
      "is written.\n";

constexpr std::string_view usage_hint = "Try 'vcardroll --help' for more information.\n";

constexpr std::string_view charsets_hint = "give the export's character set with --charset (latin1, "
                                           "cp1252, cp850 or cp437)";

// The system's reason for a failure, where it gave one.
std::string reason(const cdf::Failure& failure, std::string_view otherwise)
{
    return failure.error != 0 ? std::string(std::strerror(failure.error)) : std::string(otherwise);
}

std::string wording(const cdf::Failure& failure)
{
    switch (failure.fault) {
    case cdf::Fault::open_input:
        return cdf::format("vcardroll: %s: %s\n", failure.name, reason(failure, "can't be opened"));
    case cdf::Fault::read_input:
        return cdf::format("vcardroll: %s: %s\n", failure.name, reason(failure, "read error"));
    case cdf::Fault::output_is_input:
        return cdf::format("vcardroll: %s: is also the output file; nothing written\n", failure.name);
    case cdf::Fault::no_data_line:
        return cdf::format("vcardroll: %s: no data line (one that begins with D,\")\n", failure.name);
    case cdf::Fault::open_output:
        return cdf::format("vcardroll: %s: %s\n", failure.name, reason(failure, "can't be made"));
    case cdf::Fault::write_output:
        if (failure.name.empty())
            return cdf::format(
                "vcardroll: error writing standard output: %s\n", reason(failure, "write error"));
        return cdf::format("vcardroll: %s: %s\n", failure.name, reason(failure, "write error"));
    case cdf::Fault::error_is_input:
        return "";
    default:
        return failure.message;
    }
}

constexpr cdf::Wording vcardroll_wording{wording, "vcardroll: out of memory\n"};

// Reads the whole input once before anything is written, so that a wrong
// character set or joined lines write no card at all: every line from the
// first data line on must be UTF-8 when the export is, and a CR alone must
// not end a line. Adds every contact's UID to `uids` and, where given,
// where its note may end to `note_ends`. Throws Failure; gives nothing
// back.
void check_input(cdf::Input& input, const Settings& settings, UidPlan& uids, NoteEnds* note_ends)
{
    LineReader lines(input);
    std::string_view line;
    bool in_contacts = false;
    // A UID from the data line is the same for the same line, and so is
    // whether a card is written for it; one from a --uid field is given
    // where the contact's card is written, as the card pass finds. From a
    // contact that lacks a field on, the run writes no more cards.
    CardContent card(settings);
    Contact contact;
    contact.lines.resize(1);
    bool lacks_field = false;
    auto add_uid = [&] {
        if (settings.uid == 0) {
            uids.add(line, lines.number(), true);
            return;
        }
        contact.first_line = lines.number();
        contact.lines.front().assign(line);
        try {
            bool gets_card = card.gets_card(contact);
            uids.add(card.uid_name, lines.number(), gets_card);
        } catch (const cdf::Failure&) {
            lacks_field = true;
        }
    };
    // The continuation lines of the contact being read.
    std::int64_t continued = 0;
    NoteEnd end;
    auto end_contact = [&] {
        if (note_ends != nullptr && continued > 0)
            note_ends->add(end);
        continued = 0;
        end = {};
    };
    while (lines.next(line)) {
        if (input.saw_cr_line_end())
            throw cdf::Failure{cdf::format("vcardroll: %s:%i: the lines end with a CR alone, which joins "
                                           "them; give them CR LF or LF line ends (tr '\\r' '\\n')\n",
                settings.input, lines.number())};
        bool data_line = is_data_line(line);
        in_contacts = in_contacts || data_line;
        if (in_contacts && settings.charset == Charset::utf8 && !cdf::is_valid_utf8(line))
            throw cdf::Failure{cdf::format(
                "vcardroll: %s:%i: not UTF-8; %s\n", settings.input, lines.number(), charsets_hint)};
        if (data_line) {
            end_contact();
            if (!lacks_field)
                add_uid();
        } else if (in_contacts) {
            ++continued;
            if (line.ends_with('"'))
                end.last_quoted = continued;
            if (!trimmed(line).empty())
                end.last_visible = continued;
        }
    }
    end_contact();
    if (!in_contacts)
        throw cdf::Failure{"", cdf::Fault::no_data_line, settings.input};
}

// Lists the fields of the first data line in UTF-8, numbered as the options
// take them; the last, which --note last takes, is marked.
void list_fields(cdf::Output& out, cdf::Input& input, const Settings& settings)
{
    ContactReader reader(input);
    Contact contact;
    if (!reader.next(contact))
        throw cdf::Failure{"", cdf::Fault::no_data_line, settings.input};
    std::string text;
    if (!append_utf8(text, contact.lines.front(), settings.charset))
        throw cdf::Failure{cdf::format(
            "vcardroll: %s:%i: not UTF-8; %s\n", settings.input, contact.first_line, charsets_hint)};
    contact.lines.front() = text;
    out.use_platform_line_ends();
    std::vector<std::string_view> fields;
    contact.split_fields(fields);
    for (std::size_t i = 0; i < fields.size(); ++i)
        out.write(cdf::format("%i: %s%s\n", static_cast<int>(i + 1), fields[i],
            i + 1 < fields.size() ? "" : "   (the last field, which --note last takes)"));
}

int vcardroll(cdf::Run& run, int argc, char* argv[])
{
    // The arguments behind the program's name, of which argc 0 has none.
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    Settings settings;
    try {
        settings = settings_of(words);
    } catch (const UsageError& error) {
        run.note("vcardroll: " + error.message + "\n" + std::string(usage_hint));
        return 1;
    }
    if (settings.task == Task::help || settings.task == Task::version) {
        cdf::About about{"vcardroll", help_text, "notes.cdf --name 2 --tel 3:cell --email 5 --note last",
            cdf::Reading::keep_first, cdf::data_line_start.size(), false};
        cdf::Command command;
        command.request = settings.task == Task::help ? cdf::Request::help : cdf::Request::version;
        return run.answer(command, about);
    }
    run.output_to(settings.output.empty() ? nullptr : settings.output.c_str());
    cdf::Input& input = run.open(settings.input, "");
    if (settings.task == Task::list_fields) {
        list_fields(run.out, input, settings);
        return 0;
    }
    input.keep_for_rewind();
    UidPlan uids;
    NoteEnds note_ends;
    NoteEnds* notes = settings.last_field_uses() > 0 ? &note_ends : nullptr;
    check_input(input, settings, uids, notes);
    input.rewind();
    uids.plan();
    note_ends.rewind();
    ContactReader reader(input, notes);
    Contact contact;
    CardWriter cards(run.out, settings, uids);
    while (reader.next(contact))
        cards.write(contact, reader);
    // The counts follow the cards where both streams go to one file.
    run.out.flush();
    if (std::int64_t count = cards.contacts_passed_over(); count > 0)
        run.note(cdf::format("vcardroll: %i contact%s passed over (no name, e-mail, phone or organisation)\n",
            count, count == 1 ? "" : "s"));
    if (std::int64_t count = cards.birthdays_passed_over(); count > 0)
        run.note(
            cdf::format("vcardroll: %i birthday%s passed over (no date: YYYY-MM-DD, YYYYMMDD or --MMDD)\n",
                count, count == 1 ? "" : "s"));
    return 0;
}

} // namespace

} // namespace vcardroll

int vcardroll_main(int argc, char* argv[], const cdf::RunOptions& options)
{
    return cdf::run_tool(
        "", options, [&](cdf::Run& run) { return vcardroll::vcardroll(run, argc, argv); },
        &vcardroll::vcardroll_wording);
}
