// VCARDROLL: turns a CDF export into vCards (RFC 2426 and RFC 6350), which
// phones, mail programs and online address books import: a card for each
// data line and the continuation lines of its note.

#include "vcardroll.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "charset.h"
#include "column_number.h"
#include "command.h"
#include "contact.h"
#include "failure.h"
#include "format.h"
#include "utf8.h"
#include "vcard.h"

using cdf::FieldNumber;

namespace vcardroll {

namespace {

constexpr std::string_view help_text
    = "Usage: vcardroll --name N [OPTIONS] INPUT.CDF > contacts.vcf\n"
      "       vcardroll --fields INPUT.CDF\n"
      "\n"
      "Turns a CDF address export into vCards: one for each data line (a line\n"
      "that begins with D,\") and the continuation lines behind it.\n"
      "\n"
      "  --name N          the field of the contact's full name (required)\n"
      "  --tel N[:TYPE]    a phone field; TYPE cell, home, work, fax or voice\n"
      "                    (the default)\n"
      "  --email N[:TYPE]  an e-mail field; TYPE home or work\n"
      "  --org N, --title N, --url N, --uid N\n"
      "                    the organisation, the title, a web address, an id\n"
      "  --categories N    a category field; all of them make one CATEGORIES\n"
      "  --note N          the note, from field N\n"
      "  --note last       the note, from the last field of the data line on\n"
      "                    through its continuation lines\n"
      "  --charset CS      the export's character set: utf-8 (the default),\n"
      "                    latin1, cp1252, cp850 or cp437\n"
      "  --vcard 3.0|4.0   the vCard version written (default 3.0)\n"
      "  --fields          list the fields of the first data line\n"
      "  --                end the options\n"
      "  INPUT.CDF         the CDF file to read, - for standard input\n"
      "\n"
      "Fields are counted from a data line's fourth character, as cardroll counts\n"
      "them. --tel, --email and --categories may be given more than once; the\n"
      "properties are written in the order given, and an empty field writes\n"
      "none. A contact without a name takes its FN from its first e-mail\n"
      "address or phone number, else its organisation; one with none of these\n"
      "is passed over.\n";

constexpr std::string_view usage_hint = "Try 'vcardroll --help' for more information.\n";

enum class Kind { tel, email, org, title, url, uid, categories, note };

// A property to write, from the field `field`; 0 for --note last.
struct Chosen {
    Kind kind;
    FieldNumber field;
    std::string type;
};

struct Settings {
    FieldNumber name = 0;
    std::vector<Chosen> chosen;
    Charset charset = Charset::utf8;
    bool version_4 = false;
    std::string input;
};

struct UsageError {
    std::string message;
};

std::string wording(const cdf::Failure& failure)
{
    switch (failure.fault) {
    case cdf::Fault::open_input:
        return cdf::format("vcardroll: %s: can't be opened\n", failure.name);
    case cdf::Fault::read_input:
        return cdf::format("vcardroll: %s: read error\n", failure.name);
    case cdf::Fault::output_is_input:
        return cdf::format("vcardroll: %s: is also the output file; nothing written\n", failure.name);
    case cdf::Fault::no_data_line:
        return cdf::format("vcardroll: %s: no data line (one that begins with D,\")\n", failure.name);
    case cdf::Fault::write_output:
        return "vcardroll: error writing standard output\n";
    case cdf::Fault::error_is_input:
        return "";
    default:
        return failure.message;
    }
}

constexpr cdf::Wording vcardroll_wording{wording, "vcardroll: out of memory\n"};

FieldNumber field_number(std::string_view option, std::string_view text)
{
    bool digits
        = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string_view::npos;
    FieldNumber n = digits ? cdf::column_number(std::string(text).c_str()) : FieldNumber{0};
    if (n <= 0)
        throw UsageError{cdf::format("%s: '%s' is no field number", option, text)};
    return n;
}

// N[:TYPE], TYPE one of `types` or, without one, `fallback`.
Chosen typed(Kind kind, std::string_view option, std::string_view value,
    std::initializer_list<std::string_view> types, std::string_view fallback, std::string_view listed)
{
    std::size_t colon = value.find(':');
    std::string_view type = colon == std::string_view::npos ? fallback : value.substr(colon + 1);
    if (colon != std::string_view::npos && std::find(types.begin(), types.end(), type) == types.end())
        throw UsageError{cdf::format("%s: unknown type '%s' (%s)", option, type, listed)};
    return {kind, field_number(option, value.substr(0, colon)), std::string(type)};
}

Settings settings_of(const std::vector<std::string_view>& words)
{
    Settings settings;
    std::vector<std::string_view> inputs;
    bool options_end = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (options_end || word == "-" || !word.starts_with("--")) {
            if (!options_end && word.starts_with("-") && word != "-")
                throw UsageError{cdf::format("unknown option '%s'", word)};
            inputs.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        std::size_t equals = word.find('=');
        std::string_view option = word.substr(0, equals);
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        else
            throw UsageError{cdf::format("%s needs a value", option)};
        static constexpr std::pair<std::string_view, Kind> plain[]
            = {{"--org", Kind::org}, {"--title", Kind::title}, {"--url", Kind::url}, {"--uid", Kind::uid},
                {"--categories", Kind::categories}};
        auto simple = std::find_if(
            std::begin(plain), std::end(plain), [&](const auto& known) { return known.first == option; });
        if (option == "--name") {
            settings.name = field_number(option, value);
        } else if (option == "--tel") {
            settings.chosen.push_back(typed(Kind::tel, option, value,
                {"cell", "home", "work", "fax", "voice"}, "voice", "cell, home, work, fax or voice"));
        } else if (option == "--email") {
            settings.chosen.push_back(
                typed(Kind::email, option, value, {"home", "work"}, "", "home or work"));
        } else if (option == "--note") {
            settings.chosen.push_back(
                {Kind::note, value == "last" ? FieldNumber{0} : field_number(option, value), ""});
        } else if (simple != std::end(plain)) {
            settings.chosen.push_back({simple->second, field_number(option, value), ""});
        } else if (option == "--charset") {
            std::optional<Charset> charset = charset_named(value);
            if (!charset)
                throw UsageError{
                    cdf::format("unknown character set '%s' (utf-8, latin1, cp1252, cp850 or cp437)", value)};
            settings.charset = *charset;
        } else if (option == "--vcard") {
            if (value != "3.0" && value != "4.0")
                throw UsageError{cdf::format("--vcard: '%s' is no vCard version (3.0 or 4.0)", value)};
            settings.version_4 = value == "4.0";
        } else {
            throw UsageError{cdf::format("unknown option '%s'", option)};
        }
    }
    if (settings.name == 0)
        throw UsageError{"--name is required"};
    if (inputs.size() != 1)
        throw UsageError{inputs.empty() ? "no input file given" : "more than one input file given"};
    settings.input = inputs.front();
    return settings;
}

std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return out;
}

// One contact's fields as UTF-8 text, by number.
class ContactText {
public:
    ContactText(const Contact& contact, const Settings& settings)
        : contact_(contact), fields_(contact.fields()), settings_(settings)
    {
        // Every line of a UTF-8 export must be UTF-8; the error names it.
        if (settings.charset == Charset::utf8)
            for (std::size_t i = 0; i < contact.lines.size(); ++i)
                if (!cdf::is_valid_utf8(contact.lines[i]))
                    throw cdf::Failure{
                        cdf::format("vcardroll: %s:%i: not UTF-8; give the export's character set "
                                    "with --charset (latin1, cp1252, cp850 or cp437)\n",
                            settings.input, contact.first_line + static_cast<std::int64_t>(i))};
    }

    // Field `n`, 0 for the last field through the continuation lines.
    std::string field(FieldNumber n) const
    {
        std::string text;
        if (n == 0) {
            append_utf8(text, contact_.last_field(fields_.back()), settings_.charset);
            return text;
        }
        auto takeable = static_cast<FieldNumber>(fields_.size() - 1);
        if (n > takeable)
            throw cdf::Failure{cdf::format("vcardroll: %s:%i: no field %i: the data line has %i that can be "
                                           "taken (vcardroll --fields %s)\n",
                settings_.input, contact_.first_line, n, takeable, settings_.input)};
        append_utf8(text, fields_[static_cast<std::size_t>(n - 1)], settings_.charset);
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
    case Kind::uid:
        return (version_4 ? "UID;VALUE=text:" : "UID:") + escaped(value);
    case Kind::note:
        return "NOTE:" + escaped(value);
    case Kind::categories:
        break;
    }
    return "CATEGORIES:" + value;
}

void write_card(cdf::Output& out, const Contact& contact, const Settings& settings)
{
    ContactText text(contact, settings);
    std::string name = text.field(settings.name);
    std::vector<std::string> values;
    std::string categories;
    std::string fallback_name;
    std::string organisation;
    for (const Chosen& chosen : settings.chosen) {
        values.push_back(text.field(chosen.field));
        const std::string& value = values.back();
        if (chosen.kind == Kind::categories && !value.empty())
            categories.append(categories.empty() ? "" : ",").append(escaped(value));
        if ((chosen.kind == Kind::email || chosen.kind == Kind::tel) && fallback_name.empty())
            fallback_name = value;
        if (chosen.kind == Kind::org && organisation.empty())
            organisation = value;
    }
    // A vCard must have an FN.
    std::string full_name = !name.empty() ? name : !fallback_name.empty() ? fallback_name : organisation;
    if (full_name.empty())
        return;
    write_content_line(out, "BEGIN:VCARD");
    write_content_line(out, settings.version_4 ? "VERSION:4.0" : "VERSION:3.0");
    write_content_line(out, "FN:" + escaped(full_name));
    write_content_line(out, "N:" + structured_name(name));
    bool categories_written = false;
    for (std::size_t i = 0; i < settings.chosen.size(); ++i) {
        const Chosen& chosen = settings.chosen[i];
        if (chosen.kind == Kind::categories) {
            if (!categories_written && !categories.empty())
                write_content_line(out, content_line(chosen, categories, settings.version_4));
            categories_written = true;
        } else if (!values[i].empty()) {
            write_content_line(out, content_line(chosen, values[i], settings.version_4));
        }
    }
    write_content_line(out, "END:VCARD");
}

int vcardroll(cdf::Run& run, int argc, char* argv[])
{
    // The arguments behind the program's name, of which argc 0 has none.
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    cdf::About about{"vcardroll", help_text, "notes.cdf --name 2 --tel 3:cell --email 5 --note last",
        cdf::Reading::keep_first, cdf::data_line_start.size(), "the last field, which --note last takes"};
    // --help, -h, --version and --fields INPUT stand alone, as in the other
    // tools; any other command line is vcardroll's own.
    if (std::optional<cdf::Command> command = cdf::parse_command(argc, argv);
        command && command->request != cdf::Request::convert)
        return run.answer(*command, about);
    Settings settings;
    try {
        settings = settings_of(words);
    } catch (const UsageError& error) {
        run.note("vcardroll: " + error.message + "\n" + std::string(usage_hint));
        return 1;
    }
    cdf::Input& input = run.open(settings.input, "");
    ContactReader reader(input);
    Contact contact;
    while (reader.next(contact))
        write_card(run.out, contact, settings);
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
