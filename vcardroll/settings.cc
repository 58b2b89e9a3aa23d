#include "settings.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "format.h"

namespace vcardroll {

namespace {

using cdf::FieldNumber;

constexpr std::string_view valued_options[] = {"--name", "--tel", "--email", "--org", "--title", "--url",
    "--uid", "--categories", "--note", "--charset", "--vcard"};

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

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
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

// N[:TYPE], TYPE one of `types` in any letter case or, without one,
// `fallback`.
Chosen typed(Kind kind, std::string_view option, std::string_view value,
    std::initializer_list<std::string_view> types, std::string_view fallback, std::string_view listed)
{
    std::size_t colon = value.find(':');
    std::string type
        = colon == std::string_view::npos ? std::string(fallback) : lower(value.substr(colon + 1));
    if (colon != std::string_view::npos && std::find(types.begin(), types.end(), type) == types.end())
        throw UsageError{cdf::format("%s: unknown type '%s' (%s)", option, value.substr(colon + 1), listed)};
    return {kind, field_number(option, value.substr(0, colon)), type};
}

// A setting that may be given once.
void set_once(FieldNumber& setting, std::string_view option, std::string_view value)
{
    if (setting != 0)
        throw UsageError{cdf::format("%s may be given once", option)};
    setting = field_number(option, value);
}

} // namespace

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
        static constexpr std::pair<std::string_view, Kind> plain[] = {{"--org", Kind::org},
            {"--title", Kind::title}, {"--url", Kind::url}, {"--categories", Kind::categories}};
        auto simple = std::find_if(
            std::begin(plain), std::end(plain), [&](const auto& known) { return known.first == option; });
        if (option == "--name") {
            set_once(settings.name, option, value);
        } else if (option == "--uid") {
            set_once(settings.uid, option, value);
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
            std::optional<Charset> charset = charset_named(lower(value));
            if (!charset)
                throw UsageError{
                    cdf::format("unknown character set '%s' (utf-8, latin1, cp1252, cp850 or cp437)", value)};
            settings.charset = *charset;
        } else if (value == "3.0" || value == "4.0") {
            settings.version_4 = value == "4.0";
        } else {
            throw UsageError{cdf::format("--vcard: '%s' is no vCard version (3.0 or 4.0)", value)};
        }
    }
    if (settings.task == Task::convert && settings.name == 0)
        throw UsageError{"--name is required"};
    if (inputs.size() != 1)
        throw UsageError{inputs.empty() ? "no input file given" : "more than one input file given"};
    settings.input = inputs.front();
    return settings;
}

} // namespace vcardroll
