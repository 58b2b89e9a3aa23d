#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "record.h"

namespace vcardroll {

enum class Kind { tel, email, org, title, url, categories, note };

// A property to write, from the field `field`; 0 for --note last. `type`
// is the type that the command line gave, in lower case, or the default.
struct Chosen {
    Kind kind;
    cdf::FieldNumber field;
    std::string type;
};

// What a command line asks for.
enum class Task { convert, list_fields, help, version };

struct Settings {
    Task task = Task::convert;
    cdf::FieldNumber name = 0;
    // The field that a contact's UID is made from; 0 for its data line.
    cdf::FieldNumber uid = 0;
    std::vector<Chosen> chosen;
    Charset charset = Charset::utf8;
    bool version_4 = false;
    std::string input;
};

struct UsageError {
    std::string message;
};

// The settings of a command line, the arguments behind the program's name;
// throws UsageError. --help, -h and --version anywhere among the options
// answer alone, whatever else stands there.
Settings settings_of(const std::vector<std::string_view>& words);

} // namespace vcardroll
