#include "settings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "format.h"

namespace vcardroll {

namespace {

using cdf::FieldNumber;

// What an option takes.
enum class Takes {
    nothing,
    field, // a field number
    typed, // a field number and its types
    address, // up to five field numbers, or last, and their types
    note, // a field number, or last
    text, // a value of its own: a file, a folder, a character set, a version
};

// An option: its name; what it takes, as the help shows it; the types it
// takes, the default first where there is one; whether it may be given
// more than once; and its lines in the help, empty where it shares the
// lines of the option behind it, which the help names beside it. A second
// row of a name shows another form of its value.
struct Option {
    std::string_view name;
    Takes takes;
    std::string_view shown;
    std::string_view types;
    std::string_view default_type;
    bool repeats;
    std::string_view help;
};

constexpr std::string_view address_types = "home work pref";

constexpr Option options[] = {
    {"--name", Takes::field, "N", "", "", false, "the field of the contact's full name"},
    {"--family", Takes::field, "N", "", "", false, ""},
    {"--given", Takes::field, "N", "", "", false, ""},
    {"--additional", Takes::field, "N", "", "", false, ""},
    {"--prefix", Takes::field, "N", "", "", false, ""},
    {"--suffix", Takes::field, "N", "", "", false,
        "the fields of the name's parts, for N (and for FN\nwithout --name); --name, --family or --given is\n"
        "required"},
    {"--tel", Takes::typed, "N[:TYPE]", "voice cell home work fax pager text video pref", "voice", true,
        "a phone field; TYPE voice (the default), cell, home,\nwork, fax, pager, text, video or pref"},
    {"--email", Takes::typed, "N[:TYPE]", address_types, "", true,
        "an e-mail field, an EMAIL for each of its addresses;\nTYPE home, work or pref"},
    {"--adr", Takes::address, "N[,N...][:TYPE]", address_types, "", true,
        "a postal address: the fields of the street, city,\nregion, postal code and country (0 for none), "
        "or\n"
        "one field that holds it whole; TYPE home, work or\npref"},
    {"--adr", Takes::address, "last[:TYPE]", address_types, "", true,
        "the address, from the last field of the data line\non through its continuation lines"},
    {"--org", Takes::field, "N", "", "", true, ""},
    {"--title", Takes::field, "N", "", "", true, ""},
    {"--role", Takes::field, "N", "", "", true, ""},
    {"--nickname", Takes::field, "N", "", "", true, ""},
    {"--url", Takes::field, "N", "", "", true, "the organisation, title, role, a nickname, a web\naddress"},
    {"--bday", Takes::field, "N", "", "", true,
        "the birthday, when a date: YYYY-MM-DD, YYYYMMDD,\nDD.MM.YYYY, or --MMDD in 4.0"},
    {"--categories", Takes::field, "N", "", "", true,
        "a category field, split by commas; all of them make\none CATEGORIES"},
    {"--note", Takes::note, "N", "", "", true, "the note, from field N"},
    {"--note", Takes::note, "last", "", "", true,
        "the note, from the last field of the data line on\nthrough its continuation lines, up to the last\n"
        "line that ends with a quote"},
    {"--uid", Takes::field, "N", "", "", false,
        "make the card's UID from field N, a contact's id,\ninstead of from its FN"},
    {"--charset", Takes::text, "CS", "", "", true,
        "the export's character set: utf-8 (the default),\nlatin1, cp1252, cp850 or cp437"},
    {"--vcard", Takes::text, "3.0|4.0", "", "", true, "the vCard version written (default 3.0)"},
    {"--fields", Takes::nothing, "", "", "", true, "list the fields of the first data line"},
    {"-o", Takes::text, "FILE", "", "", false, ""},
    {"--output", Takes::text, "FILE", "", "", false,
        "write to FILE instead of standard output; FILE is\nreplaced only when the run succeeds"},
    {"--each", Takes::text, "DIR", "", "", false,
        "write each card to a file of its own, DIR/UUID.vcf\n(a vdir, which khard and vdirsyncer read), "
        "each\n"
        "replaced whole; DIR is made when missing"},
    {"-h", Takes::nothing, "", "", "", true, ""},
    {"--help", Takes::nothing, "", "", "", true, "this help; --version, the version"},
};

// The options of a single field each, and what they write.
constexpr std::pair<std::string_view, Kind> plain_options[]
    = {{"--org", Kind::org}, {"--title", Kind::title}, {"--role", Kind::role}, {"--nickname", Kind::nickname},
        {"--bday", Kind::bday}, {"--url", Kind::url}, {"--categories", Kind::categories}};

// The options of N's components.
constexpr std::pair<std::string_view, NamePart> name_part_options[]
    = {{"--family", NamePart::family}, {"--given", NamePart::given}, {"--additional", NamePart::additional},
        {"--prefix", NamePart::prefix}, {"--suffix", NamePart::suffix}};

// Gives the table's end for an option it doesn't have, which callers compare with before using the
// result.
template <class Table> auto find_option(const Table& table, std::string_view option)
{
    return std::find_if(
        std::begin(table), std::end(table), [&](const auto& known) { return known.first == option; });
}

// The option of a name, the first row of it; nullptr for none.
const Option* option_named(std::string_view name)
{
    auto found = std::find_if(
        std::begin(options), std::end(options), [&](const Option& option) { return option.name == name; });
    return found != std::end(options) ? found : nullptr;
}

bool takes_value(std::string_view name)
{
    const Option* option = option_named(name);
    return option != nullptr && option->takes != Takes::nothing;
}

// The words of a list split by blanks.
std::vector<std::string_view> words_of(std::string_view list)
{
    std::vector<std::string_view> words;
    for (std::size_t blank; !list.empty(); list.remove_prefix(std::min(blank + 1, list.size()))) {
        blank = std::min(list.find(' '), list.size());
        words.push_back(list.substr(0, blank));
    }
    return words;
}

// --help, -h or --version among the options, the first that stands there;
// the value of an option, such as --name --help, is none of them.
std::optional<Task> answer_asked(const std::vector<std::string_view>& words)
{
    // Words behind "--" are inputs, so "-- --help" names a file and asks for nothing.
    for (std::size_t i = 0; i < words.size() && words[i] != "--"; ++i) {
        std::string_view word = words[i];
        if (word == "--help" || word == "-h")
            return Task::help;
        if (word == "--version")
            return Task::version;
        if (takes_value(word))
            ++i;
    }
    return std::nullopt;
}

// from_chars alone would take "-3" and stop quietly within "3x", so the text must be digits
// throughout; a number too large for an int comes back as an error. "007" gives 7. Zero is
// refused, so callers that allow it test for it first.
FieldNumber field_number(std::string_view option, std::string_view text)
{
    int n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits || error != std::errc{} || end != text.data() + text.size() || n < 1 || n > 32767)
        throw UsageError{cdf::format("%s: '%s' is no field number (1 to 32767)", option, text)};
    return static_cast<FieldNumber>(n);
}

// The parts of a list split by commas.
std::vector<std::string_view> split(std::string_view list)
{
    // The result has at least one part: an empty list gives one empty part, and "a,,b" gives three
    // with the middle one empty. Callers refuse the empty ones as an unknown type or a bad number.
    std::vector<std::string_view> parts;
    for (std::size_t comma; (comma = list.find(',')) != std::string_view::npos; list.remove_prefix(comma + 1))
        parts.push_back(list.substr(0, comma));
    parts.push_back(list);
    return parts;
}

// FIELDS[:TYPE[,TYPE...]], each TYPE one of the option's types in any
// letter case, and without one its default where it has one. FIELDS is a
// field number; for ADR up to five of them split by commas, 0 for a
// component left empty, or "last".
Chosen typed(Kind kind, const Option& option, std::string_view value)
{
    std::vector<std::string_view> types = words_of(option.types);
    std::size_t colon = value.find(':');
    Chosen chosen{kind, {}, {}};
    if (colon == std::string_view::npos && !option.default_type.empty())
        chosen.types.emplace_back(option.default_type);
    for (std::string_view given :
        colon == std::string_view::npos ? std::vector<std::string_view>{} : split(value.substr(colon + 1))) {
        std::string type = cdf::ascii_lower(given);
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            std::string listed;
            for (auto known = types.begin(); known != types.end(); ++known)
                listed.append(known == types.begin()     ? ""
                              : known + 1 == types.end() ? " or "
                                                         : ", ")
                    .append(*known);
            throw UsageError{cdf::format("%s: unknown type '%s' (%s)", option.name, given, listed)};
        }
        if (std::find(chosen.types.begin(), chosen.types.end(), type) == chosen.types.end())
            chosen.types.push_back(type);
    }
    std::string_view fields = value.substr(0, colon);
    if (kind != Kind::adr) {
        chosen.fields.push_back(field_number(option.name, fields));
    } else if (fields == "last") {
        chosen.fields.push_back(last_field);
    } else {
        for (std::string_view number : split(fields))
            chosen.fields.push_back(number == "0" ? FieldNumber{0} : field_number(option.name, number));
        if (chosen.fields.size() > 5)
            throw UsageError{cdf::format(
                "%s: '%s' names more than five fields (street, locality, region, postal code, country)",
                option.name, fields)};
    }
    return chosen;
}

// Sets what an option of a value of its own names: the output file, the
// folder of --each, the character set or the vCard version.
void set_text(Settings& settings, std::string_view name, std::string_view value)
{
    if (name == "-o" || name == "--output") {
        if (!settings.output.empty())
            throw UsageError{cdf::format("%s may be given once", name)};
        if (value.empty())
            throw UsageError{cdf::format("%s needs a file name", name)};
        settings.output = value;
    } else if (name == "--each") {
        if (value.empty())
            throw UsageError{"--each needs a folder"};
        settings.each = value;
    } else if (name == "--charset") {
        std::optional<cdf::Charset> charset = cdf::charset_named(cdf::ascii_lower(value));
        if (!charset)
            throw UsageError{
                cdf::format("unknown character set '%s' (utf-8, latin1, cp1252, cp850 or cp437)", value)};
        settings.charset = *charset;
    } else {
        // --vcard, the one left.
        if (value != "3.0" && value != "4.0")
            throw UsageError{cdf::format("--vcard: '%s' is no vCard version (3.0 or 4.0)", value)};
        settings.version_4 = value == "4.0";
    }
}

} // namespace

std::string options_help()
{
    // The help's lines stand from column 21 on, behind names of up to 17
    // characters, else on a line of their own.
    constexpr std::size_t indent = 20;
    std::string text;
    std::string names;
    for (const Option& option : options) {
        names.append(names.empty() ? "" : ", ").append(option.name);
        if (!option.shown.empty())
            names.append(" ").append(option.shown);
        if (option.help.empty())
            continue;
        text.append("  ").append(names);
        if (names.size() + 3 <= indent)
            text.append(indent - 2 - names.size(), ' ');
        else
            text.append("\n").append(indent, ' ');
        std::string_view help = option.help;
        for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1))
            text.append(help.substr(0, end)).append("\n").append(indent, ' ');
        text.append(help).append("\n");
        names.clear();
    }
    return text;
}

// Counts entries of chosen, not fields: a property counts once however many fields it has.
std::size_t Settings::last_field_uses() const
{
    return static_cast<std::size_t>(
        std::count_if(chosen.begin(), chosen.end(), std::mem_fn(&Chosen::takes_last_field)));
}

Settings settings_of(const std::vector<std::string_view>& words)
{
    Settings settings;
    if (std::optional<Task> answer = answer_asked(words)) {
        settings.task = *answer;
        return settings;
    }
    std::vector<std::string_view> inputs;
    // The options given, of those that may be given once.
    std::vector<std::string_view> given;
    bool options_end = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i];
        if (options_end || word == "-" || !word.starts_with("-")) {
            inputs.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        if (word == "--fields") {
            settings.task = Task::list_fields;
            continue;
        }
        std::size_t equals = word.find('=');
        std::string_view name = word.substr(0, equals);
        const Option* option = option_named(name);
        if (option == nullptr || option->takes == Takes::nothing)
            throw UsageError{cdf::format("unknown option '%s'", name)};
        if (!option->repeats && std::find(given.begin(), given.end(), name) != given.end())
            throw UsageError{cdf::format("%s may be given once", name)};
        given.push_back(name);
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        else
            throw UsageError{cdf::format("%s needs a value", name)};
        auto plain = find_option(plain_options, name);
        auto name_part = find_option(name_part_options, name);
        switch (option->takes) {
        case Takes::field:
            // Each of these may be given once, which the table makes sure of.
            if (name == "--name")
                settings.name = field_number(name, value);
            else if (name_part != std::end(name_part_options))
                settings.name_parts[name_part->second] = field_number(name, value);
            else if (name == "--uid")
                settings.uid = field_number(name, value);
            else
                settings.chosen.push_back({plain->second, {field_number(name, value)}, {}});
            break;
        case Takes::typed:
            settings.chosen.push_back(typed(name == "--tel" ? Kind::tel : Kind::email, *option, value));
            break;
        case Takes::address:
            settings.chosen.push_back(typed(Kind::adr, *option, value));
            break;
        case Takes::note:
            settings.chosen.push_back(
                {Kind::note, {value == "last" ? last_field : field_number(name, value)}, {}});
            break;
        case Takes::text:
            set_text(settings, name, value);
            break;
        case Takes::nothing:
            break;
        }
    }
    bool named = settings.name != 0 || settings.name_parts[NamePart::family] != 0
        || settings.name_parts[NamePart::given] != 0;
    if (settings.task == Task::convert && !named)
        throw UsageError{"--name, --given or --family is required"};
    if (!settings.each.empty() && !settings.output.empty())
        throw UsageError{"--each writes a file for each card; give it or -o, not both"};
    if (inputs.size() != 1)
        throw UsageError{inputs.empty() ? "no input file given" : "more than one input file given"};
    settings.input = inputs.front();
    return settings;
}

} // namespace vcardroll
