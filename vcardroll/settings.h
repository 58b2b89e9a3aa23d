#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "record.h"

namespace vcardroll {

enum class Kind { tel, email, adr, org, title, role, nickname, bday, url, categories, note };

// The field number that stands for the last field through the continuation
// lines, as --note last and --adr last take it. 0 stands for no field.
inline constexpr cdf::FieldNumber last_field = -1;

// A property to write, from its fields: one, or for ADR the street,
// locality, region, postal code and country. `types` are the types that
// the command line gave, in lower case and without repeats, or the default.
struct Chosen {
    Kind kind;
    std::vector<cdf::FieldNumber> fields;
    std::vector<std::string> types;

    bool takes_last_field() const { return fields.front() == last_field; }
};

// What a command line asks for.
enum class Task { convert, list_fields, help, version };

// The components of N, in its order.
enum NamePart { family, given, additional, prefix, suffix };

struct Settings {
    Task task = Task::convert;
    cdf::FieldNumber name = 0;
    // The fields of N's components by NamePart, 0 where not given.
    std::array<cdf::FieldNumber, 5> name_parts{};
    // The field that a contact's UID is made from; 0 for its FN.
    cdf::FieldNumber uid = 0;
    std::vector<Chosen> chosen;
    cdf::Charset charset = cdf::Charset::utf8;
    bool version_4 = false;
    std::string input;
    // The file that the output replaces; empty for standard output.
    std::string output;
    // The folder that each card goes to a file of its own in; empty for
    // one stream.
    std::string each;

    bool has_name_parts() const { return name_parts != std::array<cdf::FieldNumber, 5>{}; }
    // How many of the properties chosen take last_field.
    std::size_t last_field_uses() const;
};

struct UsageError {
    std::string message;
};

// The help's lines of the options, from the table of them that the command
// line is read by.
std::string options_help();

// The settings of a command line, the arguments behind the program's name;
// throws UsageError. --help, -h and --version anywhere among the options
// answer alone, whatever else stands there.
Settings settings_of(const std::vector<std::string_view>& words);

} // namespace vcardroll
