// VCARDROLL: turns a CDF export into vCards (RFC 2426 and RFC 6350), which
// phones, mail programs and online address books import: a card for each
// data line and the continuation lines of its note.

#include "vcardroll.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "charset.h"
#include "command.h"
#include "contact.h"
#include "failure.h"
#include "format.h"
#include "settings.h"
#include "uid.h"
#include "utf8.h"
#include "vcard.h"

using cdf::FieldNumber;

namespace vcardroll {

namespace {

constexpr std::string_view help_text
    = "Usage: vcardroll --name N [OPTIONS] INPUT.CDF > contacts.vcf\n"
      "       vcardroll --fields [--charset CS] INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into vCards: one for each data line (a line\n"
      "that begins with D,\") and the continuation lines behind it.\n"
      "\n"
      "  --name N          the field of the contact's full name (required)\n"
      "  --tel N[:TYPE]    a phone field; TYPE cell, home, work, fax or voice\n"
      "                    (the default)\n"
      "  --email N[:TYPE]  an e-mail field; TYPE home or work\n"
      "  --org N, --title N, --url N\n"
      "                    the organisation, the title, a web address\n"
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
      "  -h, --help        this help; --version, the version\n"
      "  --                end the options\n"
      "  INPUT.CDF         the CDF file to read, - for standard input\n"
      "\n"
      "Fields are counted from a data line's fourth character, as cardroll counts\n"
      "them, from 1 to 32767. --tel, --email and --categories may be given more\n"
      "than once; the properties are written in the order given, and an empty\n"
      "field writes none. Every card has a UID, the same for the same contact\n"
      "on every run. A contact without a name takes its FN from its first\n"
      "e-mail address or phone number, else its organisation; one with none of\n"
      "these is passed over and counted. A UTF-8 export is checked whole\n"
      "before the first card is written.\n";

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
    case cdf::Fault::write_output:
        return cdf::format("vcardroll: error writing standard output: %s\n", reason(failure, "write error"));
    case cdf::Fault::error_is_input:
        return "";
    default:
        return failure.message;
    }
}

constexpr cdf::Wording vcardroll_wording{wording, "vcardroll: out of memory\n"};

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// Reads the whole input once before anything is written, so that a wrong
// character set or joined lines write no card at all: every line from the
// first data line on must be UTF-8 when the export is, and a CR alone must
// not end a line. Throws Failure; gives nothing back.
void check_input(cdf::Input& input, const Settings& settings)
{
    LineReader lines(input);
    std::string line;
    bool in_contacts = false;
    while (lines.next(line)) {
        if (input.saw_cr_line_end())
            throw cdf::Failure{cdf::format("vcardroll: %s:%i: the lines end with a CR alone, which joins "
                                           "them; give them CR LF or LF line ends (tr '\\r' '\\n')\n",
                settings.input, lines.number())};
        in_contacts = in_contacts || is_data_line(line);
        if (in_contacts && settings.charset == Charset::utf8 && !cdf::is_valid_utf8(line))
            throw cdf::Failure{cdf::format(
                "vcardroll: %s:%i: not UTF-8; %s\n", settings.input, lines.number(), charsets_hint)};
    }
    if (!in_contacts)
        throw cdf::Failure{"", cdf::Fault::no_data_line, settings.input};
}

// One contact's fields by number: as the export has them, and as UTF-8.
class ContactText {
public:
    ContactText(const Contact& contact, const Settings& settings)
        : contact_(contact), fields_(contact.fields()), settings_(settings)
    {
    }

    // Field `n` as it stands in the export.
    std::string_view raw(FieldNumber n) const
    {
        auto takeable = static_cast<FieldNumber>(fields_.size() - 1);
        if (n > takeable)
            throw cdf::Failure{cdf::format("vcardroll: %s:%i: no field %i: the data line has %i that can be "
                                           "taken (vcardroll --fields %s)%s\n",
                settings_.input, contact_.first_line, n, takeable, settings_.input,
                n == takeable + 1 ? "; its last field, with the lines behind it, is --note last" : "")};
        return fields_[static_cast<std::size_t>(n - 1)];
    }

    // Field `n` in UTF-8; 0 for the note of --note last.
    std::string field(FieldNumber n) const
    {
        std::string text;
        append_utf8(
            text, n == 0 ? std::string_view(contact_.note(fields_.back())) : raw(n), settings_.charset);
        return text;
    }

private:
    const Contact& contact_;
    std::vector<std::string_view> fields_;
    const Settings& settings_;
};

// The content line of a property of a value that is not empty; for
// CATEGORIES, the value is the escaped list.
std::string content_line(const Chosen& chosen, const std::string& value, bool version_4)
{
    switch (chosen.kind) {
    case Kind::tel:
        return (version_4 ? "TEL;VALUE=text;TYPE=" + chosen.type : "TEL;TYPE=" + upper(chosen.type)) + ":"
            + escaped(value);
    case Kind::email:
        if (version_4)
            return (chosen.type.empty() ? "EMAIL" : "EMAIL;TYPE=" + chosen.type) + ":" + escaped(value);
        return (chosen.type.empty() ? "EMAIL;TYPE=INTERNET" : "EMAIL;TYPE=INTERNET," + upper(chosen.type))
            + ":" + escaped(value);
    case Kind::org:
        return "ORG:" + escaped(value);
    case Kind::title:
        return "TITLE:" + escaped(value);
    case Kind::url:
        return "URL:" + without_controls(value);
    case Kind::note:
        return "NOTE:" + escaped(value);
    case Kind::categories:
        break;
    }
    return "CATEGORIES:" + value;
}

// Writes the cards of a run and counts the contacts passed over.
class CardWriter {
public:
    CardWriter(cdf::Output& out, const Settings& settings) : out_(out), settings_(settings) { }

    void write(const Contact& contact);
    std::int64_t passed_over() const { return passed_over_; }

private:
    std::string uid(const Contact& contact, const ContactText& text);

    cdf::Output& out_;
    const Settings& settings_;
    std::int64_t passed_over_ = 0;
    std::set<Uuid> uids_;
};

// The UID of a contact, made from the bytes of its --uid field or else of
// its data line; one that this run gave already is made again with the
// contact's line number behind a line feed, which no line holds.
std::string CardWriter::uid(const Contact& contact, const ContactText& text)
{
    std::string name(settings_.uid != 0 ? text.raw(settings_.uid) : std::string_view(contact.lines.front()));
    Uuid uuid = name_based_uuid(uid_namespace, name);
    if (!uids_.insert(uuid).second) {
        uuid = name_based_uuid(uid_namespace, name + cdf::format("\n%i", contact.first_line));
        uids_.insert(uuid);
    }
    return "UID:urn:uuid:" + uuid_text(uuid);
}

void CardWriter::write(const Contact& contact)
{
    ContactText text(contact, settings_);
    std::string name = text.field(settings_.name);
    std::vector<std::string> values;
    std::string categories;
    std::string fallback_name;
    std::string organisation;
    for (const Chosen& chosen : settings_.chosen) {
        values.push_back(text.field(chosen.field));
        const std::string& value = values.back();
        if (chosen.kind == Kind::categories && !value.empty())
            categories.append(categories.empty() ? "" : ",").append(escaped(value));
        if ((chosen.kind == Kind::email || chosen.kind == Kind::tel) && fallback_name.empty()
            && has_visible_character(value))
            fallback_name = value;
        if (chosen.kind == Kind::org && organisation.empty() && has_visible_character(value))
            organisation = value;
    }
    std::string uid_line = uid(contact, text);
    // A vCard must have an FN, and one that a person can read.
    std::string full_name = has_visible_character(name) ? name
        : !fallback_name.empty()                        ? fallback_name
                                                        : organisation;
    if (full_name.empty()) {
        ++passed_over_;
        return;
    }
    write_content_line(out_, "BEGIN:VCARD");
    write_content_line(out_, settings_.version_4 ? "VERSION:4.0" : "VERSION:3.0");
    write_content_line(out_, "FN:" + escaped(full_name));
    write_content_line(out_, "N:" + structured_name(has_visible_character(name) ? name : ""));
    write_content_line(out_, uid_line);
    bool categories_written = false;
    for (std::size_t i = 0; i < settings_.chosen.size(); ++i) {
        const Chosen& chosen = settings_.chosen[i];
        if (chosen.kind == Kind::categories) {
            if (!categories_written && !categories.empty())
                write_content_line(out_, content_line(chosen, categories, settings_.version_4));
            categories_written = true;
        } else if (!values[i].empty()) {
            write_content_line(out_, content_line(chosen, values[i], settings_.version_4));
        }
    }
    write_content_line(out_, "END:VCARD");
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
    std::vector<std::string_view> fields = contact.fields();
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
            cdf::Reading::keep_first, cdf::data_line_start.size()};
        cdf::Command command;
        command.request = settings.task == Task::help ? cdf::Request::help : cdf::Request::version;
        return run.answer(command, about);
    }
    cdf::Input& input = run.open(settings.input, "");
    if (settings.task == Task::list_fields) {
        list_fields(run.out, input, settings);
        return 0;
    }
    input.keep_for_rewind();
    check_input(input, settings);
    input.rewind();
    ContactReader reader(input);
    Contact contact;
    CardWriter cards(run.out, settings);
    while (reader.next(contact))
        cards.write(contact);
    if (std::int64_t count = cards.passed_over(); count > 0)
        run.note(cdf::format("vcardroll: %i contact%s passed over (no name, e-mail, phone or organisation)\n",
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
