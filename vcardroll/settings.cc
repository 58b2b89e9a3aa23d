#include "settings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <optional>

#include "format.h"

namespace vcardroll {

namespace {

using cdf::FieldNumber;

constexpr std::string_view valued_options[] = {"--name", "--given", "--family", "--additional", "--prefix",
    "--suffix", "--tel", "--email", "--adr", "--org", "--title", "--role", "--nickname", "--bday", "--url",
    "--uid", "--categories", "--note", "--charset", "--vcard", "-o", "--output", "--each"};

// The options of a single field each, and what they write.
constexpr std::pair<std::string_view, Kind> plain_options[]
    = {{"--org", Kind::org}, {"--title", Kind::title}, {"--role", Kind::role}, {"--nickname", Kind::nickname},
        {"--bday", Kind::bday}, {"--url", Kind::url}, {"--categories", Kind::categories}};

// The options of N's components.
constexpr std::pair<std::string_view, NamePart> name_part_options[]
    = {{"--family", NamePart::family}, {"--given", NamePart::given}, {"--additional", NamePart::additional},
        {"--prefix", NamePart::prefix}, {"--suffix", NamePart::suffix}};

template <class Table> auto find_option(const Table& table, std::string_view option)
{
    return std::find_if(
        std::begin(table), std::end(table), [&](const auto& known) { return known.first == option; });
}

bool takes_value(std::string_view option)
{
    return std::find(std::begin(valued_options), std::end(valued_options), option)
        != std::end(valued_options);
}

// --help, -h or --version among the options, the first that stands there;
// the value of an option, such as --name --help, is none of them.
std::optional<Task> answer_asked(const std::vector<std::string_view>& words)
{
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
    std::vector<std::string_view> parts;
    for (std::size_t comma; (comma = list.find(',')) != std::string_view::npos; list.remove_prefix(comma + 1))
        parts.push_back(list.substr(0, comma));
    parts.push_back(list);
    return parts;
}

// FIELDS[:TYPE[,TYPE...]], each TYPE one of `types` in any letter case, and
// without one `fallback` where there is one. FIELDS is a field number; for
// ADR up to five of them split by commas, 0 for a component left empty, or
// "last".
Chosen typed(Kind kind, std::string_view option, std::string_view value,
    std::initializer_list<std::string_view> types, std::string_view fallback)
{
    std::size_t colon = value.find(':');
    Chosen chosen{kind, {}, {}};
    if (colon == std::string_view::npos && !fallback.empty())
        chosen.types.emplace_back(fallback);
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
            throw UsageError{cdf::format("%s: unknown type '%s' (%s)", option, given, listed)};
        }
        if (std::find(chosen.types.begin(), chosen.types.end(), type) == chosen.types.end())
            chosen.types.push_back(type);
    }
    std::string_view fields = value.substr(0, colon);
    if (kind != Kind::adr) {
        chosen.fields.push_back(field_number(option, fields));
    } else if (fields == "last") {
        chosen.fields.push_back(last_field);
    } else {
        for (std::string_view number : split(fields))
            chosen.fields.push_back(number == "0" ? FieldNumber{0} : field_number(option, number));
        if (chosen.fields.size() > 5)
            throw UsageError{cdf::format(
                "%s: '%s' names more than five fields (street, locality, region, postal code, country)",
                option, fields)};
    }
    return chosen;
}

// A setting that may be given once.
void set_once(FieldNumber& setting, std::string_view option, std::string_view value)
{
    if (setting != 0)
        throw UsageError{cdf::format("%s may be given once", option)};
    setting = field_number(option, value);
}

} // namespace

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
        std::string_view option = word.substr(0, equals);
        if (!takes_value(option))
            throw UsageError{cdf::format("unknown option '%s'", option)};
        std::string_view value;
        if (equals != std::string_view::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        else
            throw UsageError{cdf::format("%s needs a value", option)};
        auto plain = find_option(plain_options, option);
        auto name_part = find_option(name_part_options, option);
        if (option == "--name") {
            set_once(settings.name, option, value);
        } else if (name_part != std::end(name_part_options)) {
            set_once(settings.name_parts[name_part->second], option, value);
        } else if (option == "--uid") {
            set_once(settings.uid, option, value);
        } else if (option == "--tel") {
            settings.chosen.push_back(typed(Kind::tel, option, value,
                {"voice", "cell", "home", "work", "fax", "pager", "text", "video", "pref"}, "voice"));
        } else if (option == "--email") {
            settings.chosen.push_back(typed(Kind::email, option, value, {"home", "work", "pref"}, ""));
        } else if (option == "--adr") {
            settings.chosen.push_back(typed(Kind::adr, option, value, {"home", "work", "pref"}, ""));
        } else if (option == "--note") {
            settings.chosen.push_back(
                {Kind::note, {value == "last" ? last_field : field_number(option, value)}, {}});
        } else if (plain != std::end(plain_options)) {
            settings.chosen.push_back({plain->second, {field_number(option, value)}, {}});
        } else if (option == "-o" || option == "--output") {
            if (!settings.output.empty())
                throw UsageError{cdf::format("%s may be given once", option)};
            if (value.empty())
                throw UsageError{cdf::format("%s needs a file name", option)};
            settings.output = value;
        } else if (option == "--each") {
            if (!settings.each.empty())
                throw UsageError{"--each may be given once"};
            if (value.empty())
                throw UsageError{"--each needs a folder"};
            settings.each = value;
        } else if (option == "--charset") {
            std::optional<Charset> charset = charset_named(cdf::ascii_lower(value));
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
