// VCARDROLL: turns a CDF export into vCards (RFC 2426 and RFC 6350), which
// phones, mail programs and online address books import: a card for each
// data line and the continuation lines of its note.

#include "vcardroll.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "card.h"
#include "charset.h"
#include "command.h"
#include "contact.h"
#include "content_line.h"
#include "failure.h"
#include "files.h"
#include "format.h"
#include "replaced_file.h"
#include "settings.h"
#include "uid.h"
#include "utf8.h"

using cdf::FieldNumber;

namespace vcardroll {

namespace {

constexpr std::string_view help_head
    = "Usage: vcardroll {--name N | --family N | --given N} [OPTIONS] INPUT.CDF\n"
      "                 [-o contacts.vcf | --each DIR]\n"
      "       vcardroll --fields [--charset CS] INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into vCards: one for each data line (a line\n"
      "that begins with D,\") and the continuation lines behind it.\n"
      "\n";

constexpr std::string_view help_tail
    = "  --                end the options\n"
      "  INPUT.CDF         the CDF file to read, - for standard input\n"
      "\n"
      "Fields are counted from a data line's fourth character, as cardroll counts\n"
      "them, from 1 to 32767. --tel, --email, --adr and --categories may be\n"
      "given more than once, and types combine (--tel 3:cell,pref); the\n"
      "properties are written in the order given, and an empty field writes\n"
      "none. Every card has a UID, the same for the same contact on every run.\n"
      "A contact without a name takes its FN from its first e-mail address or\n"
      "phone number, else its organisation; one with none of these is passed\n"
      "over and counted. The whole input is checked before the first card is\n"
      "written.\n";

// The help: its head, the options' lines from their table, its tail.
const std::string& help_text()
{
    static const std::string text = std::string(help_head) + options_help() + std::string(help_tail);
    return text;
}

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
    case cdf::Fault::temporary_file:
        return cdf::format("vcardroll: a temporary file (TMPDIR): %s\n", reason(failure, "can't be made"));
    case cdf::Fault::error_is_input:
        return "";
    default:
        return failure.message;
    }
}

constexpr cdf::Wording vcardroll_wording{wording, "vcardroll: out of memory\n"};

// The failure of a problem in the data at line `line`, in the words that
// follow "vcardroll: FILE:LINE: ".
cdf::Failure data_problem(const Settings& settings, std::int64_t line, std::string_view what)
{
    return {cdf::format("vcardroll: %s:%i: %s\n", settings.input, line, what)};
}

// Refuses a UTF-16 export, as its first line tells: a byte-order mark of
// UTF-16, or a NUL in every other byte.
void refuse_utf16(const Settings& settings, std::string_view first_line)
{
    auto nul_in_every_other_byte = [&](std::size_t from) {
        for (std::size_t i = from; i < first_line.size(); i += 2)
            if (first_line[i] != '\0')
                return false;
        return true;
    };
    bool marked = first_line.starts_with("\xFF\xFE") || first_line.starts_with("\xFE\xFF");
    if (marked || (first_line.size() >= 2 && (nul_in_every_other_byte(0) || nul_in_every_other_byte(1))))
        throw cdf::Failure{cdf::format("vcardroll: %s: this is UTF-16; convert it first: iconv -f UTF-16 -t "
                                       "UTF-8 %s\n",
            settings.input, settings.input)};
}

// Checks that the contacts' lines are in the character set the settings
// name: every line UTF-8 where the export is said to be; for a single-byte
// one, not every byte above 127 part of a UTF-8 character, which tells an
// export in UTF-8 read as another character set.
class CharsetCheck {
public:
    explicit CharsetCheck(const Settings& settings) : settings_(settings) { }

    // Throws Failure for a line of `contact` that is not UTF-8 where it
    // must be.
    void check(const Contact& contact)
    {
        std::string_view text = contact.text();
        bool ascii = !utf8_ruled_out_ && cdf::is_ascii(text);
        if (utf8_ruled_out_ || ascii || cdf::is_valid_utf8(text)) {
            if (!utf8_ruled_out_ && settings_.charset != cdf::Charset::utf8 && first_utf8_line_ == 0
                && !ascii)
                first_utf8_at(contact);
            return;
        }
        if (settings_.charset != cdf::Charset::utf8) {
            utf8_ruled_out_ = true;
            return;
        }
        // The first line that is not UTF-8.
        std::size_t begin = 0;
        while (cdf::is_valid_utf8(text.substr(begin, text.find('\n', begin) - begin)))
            begin = text.find('\n', begin) + 1;
        throw data_problem(settings_, contact.line_of(begin), cdf::format("not UTF-8; %s", charsets_hint));
    }
    // After the last contact: throws Failure where a single-byte export
    // reads as UTF-8 throughout.
    void finish() const
    {
        if (utf8_ruled_out_ || first_utf8_line_ == 0)
            return;
        std::string as_given;
        cdf::append_utf8(as_given, first_utf8_character_, settings_.charset);
        throw data_problem(settings_, first_utf8_line_,
            cdf::format("this looks like UTF-8 (\"%s\" would be \"%s\"); leave out --charset",
                first_utf8_character_, as_given));
    }

private:
    // Notes the first character of `contact`, which is valid UTF-8, that is
    // not ASCII, and its line.
    void first_utf8_at(const Contact& contact)
    {
        std::string_view text = contact.text();
        std::size_t begin = 0;
        while (static_cast<unsigned char>(text[begin]) < 0x80)
            ++begin;
        std::size_t end = begin + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        first_utf8_line_ = contact.line_of(begin);
        first_utf8_character_ = text.substr(begin, end - begin);
    }

    const Settings& settings_;
    bool utf8_ruled_out_ = false;
    std::int64_t first_utf8_line_ = 0;
    std::string first_utf8_character_;
};

// What the first reading found that the run tells at its end.
struct FirstReading {
    std::int64_t contacts = 0;
    std::int64_t ctrl_z_line = 0;
    std::int64_t lines_behind_ctrl_z = 0;
};

// Reads the whole input before anything is written, so that a problem in
// the data writes no card at all: a character set that doesn't fit, lines
// that end with a CR alone, a data line that lacks a field asked for, no
// data line at all. Makes every card's UID into `uids`. Throws Failure.
FirstReading check_and_make_uids(cdf::Input& input, const Settings& settings, RunUids& uids)
{
    ContactReader reader(input);
    CardName name(settings);
    CharsetCheck charset(settings);
    FirstReading found;
    Contact contact;
    auto refuse_cr_line_ends = [&] {
        if (std::int64_t line = reader.lines().cr_line_end_line(); line != 0)
            throw data_problem(settings, line,
                "the lines end with a CR alone, which joins them; give them CR LF or LF line ends (tr "
                "'\\r' '\\n')");
    };
    bool more = reader.next(contact);
    refuse_utf16(settings, reader.first_line());
    for (; more; more = reader.next(contact)) {
        refuse_cr_line_ends();
        charset.check(contact);
        ++found.contacts;
        if (name.gets_card(contact))
            uids.add(name.uid_source());
    }
    refuse_cr_line_ends();
    if (found.contacts == 0)
        throw cdf::Failure{"", cdf::Fault::no_data_line, settings.input};
    charset.finish();
    uids.finish();
    found.ctrl_z_line = reader.lines().ctrl_z_line();
    found.lines_behind_ctrl_z = reader.lines().count_lines_behind_ctrl_z();
    return found;
}

// Where the cards go: one stream, or a file of its own for each in a
// folder (a vdir), each replaced whole.
class CardFiles {
public:
    CardFiles(cdf::Output& stream, const Settings& settings) : stream_(stream), settings_(settings)
    {
        if (!settings.each.empty())
            make_folder(settings.each);
    }

    // Writes the card that `cards` read, whose UUID is `uuid`.
    void write(CardWriter& cards, std::string_view uuid)
    {
        if (settings_.each.empty()) {
            cards.write(stream_, uuid);
            return;
        }
        std::string name = settings_.each + "/" + std::string(uuid) + ".vcf";
        cdf::ReplacedFile file(name);
        if (!out_)
            out_.emplace(file.fd());
        out_->redirect(file.fd(), name);
        cards.write(*out_, uuid);
        out_->flush();
        file.sync();
        out_->close();
        file.replace();
    }

private:
    static void make_folder(const std::string& name)
    {
#ifdef _WIN32
        int made = _wmkdir(cdf::wide_argument(name).c_str());
#else
        int made = ::mkdir(name.c_str(), 0777);
#endif
        if (made != 0 && errno != EEXIST)
            throw cdf::Failure{cdf::format("vcardroll: %s: %s\n", name, std::strerror(errno))};
    }

    cdf::Output& stream_;
    const Settings& settings_;
    // The stream of the card file being written.
    std::optional<cdf::Output> out_;
};

// Writes a card for each contact of the input, which the first reading
// read and made `uids` for: it must read as it did then.
void write_cards(
    cdf::Input& input, const Settings& settings, CardWriter& cards, CardFiles& files, const RunUids& uids)
{
    ContactReader reader(input);
    Contact contact;
    try {
        while (reader.next(contact)) {
            if (settings.charset == cdf::Charset::utf8 && !cdf::is_ascii(contact.text())
                && !cdf::is_valid_utf8(contact.text()))
                throw input_changed(settings);
            if (!cards.read(contact))
                continue;
            if (cards.cards_written() == uids.size())
                throw input_changed(settings);
            std::array<char, 36> uuid = uuid_text(uids[cards.cards_written()]);
            files.write(cards, {uuid.data(), uuid.size()});
        }
    } catch (const cdf::Failure& failure) {
        // A field that the first reading found is missing now.
        if (failure.fault != cdf::Fault::other)
            throw;
        throw input_changed(settings);
    }
    if (cards.cards_written() != uids.size())
        throw input_changed(settings);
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
    if (!cdf::append_utf8(text, contact.data_line(), settings.charset))
        throw data_problem(settings, contact.first_line, cdf::format("not UTF-8; %s", charsets_hint));
    out.use_platform_line_ends();
    std::vector<std::string_view> fields;
    cdf::split_fields(std::string_view(text).substr(cdf::data_line_start.size()), fields);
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
        cdf::About about{"vcardroll", help_text(), "notes.cdf --name 2 --tel 3:cell --email 5 --note last",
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
    input.keep_for_rewind(cdf::Input::CopyFailure::at_once);
    std::optional<cdf::FileStamp> stamp = input.stamp();
    RunUids uids;
    FirstReading found = check_and_make_uids(input, settings, uids);
    auto passed_over = [](std::int64_t count) {
        return cdf::format("vcardroll: %i contact%s passed over (no name, e-mail, phone or organisation)\n",
            count, count == 1 ? "" : "s");
    };
    // A run that writes no card leaves its output file as it was.
    if (uids.size() == 0)
        throw cdf::Failure{passed_over(found.contacts)};
    input.rewind();
    if (input.stamp() != stamp)
        throw input_changed(settings);
    CardWriter cards(settings);
    CardFiles files(run.out, settings);
    write_cards(input, settings, cards, files, uids);
    if (input.stamp() != stamp)
        throw input_changed(settings);
    // The counts follow the cards where both streams go to one file.
    run.out.flush();
    if (std::int64_t count = cards.contacts_passed_over(); count > 0)
        run.note(passed_over(count));
    if (std::int64_t count = cards.birthdays_passed_over(); count > 0)
        run.note(
            cdf::format("vcardroll: %i birthday%s passed over (no date: YYYY-MM-DD, YYYYMMDD, DD.MM.YYYY%s), "
                        "the first at %s\n",
                count, count == 1 ? "" : "s",
                settings.version_4 ? " or --MMDD" : "; vCard 3.0 has none without a year",
                cards.first_birthday_passed_over()));
    if (std::int64_t lines = found.lines_behind_ctrl_z; lines > 0)
        run.note(cdf::format(
            "vcardroll: %s:%i: the input ends at a Ctrl-Z; %i line%s behind it %s not read\n", settings.input,
            found.ctrl_z_line, lines, lines == 1 ? "" : "s", lines == 1 ? "was" : "were"));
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
