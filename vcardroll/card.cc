#include "card.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "content_line.h"
#include "failure.h"
#include "format.h"
#include "name.h"
#include "vector_scan.h"

using cdf::FieldNumber;

namespace vcardroll {

void ContactText::read(const Contact& contact)
{
    first_line_ = contact.first_line;
    text_ = contact.text();
    data_line_size_ = contact.data_line().size();
    // The input was checked to be UTF-8 where it says it is.
    if (settings_.charset != cdf::Charset::utf8 && !cdf::is_ascii(text_)) {
        utf8_.clear();
        cdf::append_utf8(utf8_, text_, settings_.charset);
        text_ = utf8_;
        data_line_size_ = text_.find('\n');
    }
    cdf::split_fields(text_.substr(0, data_line_size_).substr(cdf::data_line_start.size()), fields_);
}

void ContactText::fail_for_missing(FieldNumber n) const
{
    std::int64_t takeable = this->takeable();
    throw cdf::Failure{cdf::format("vcardroll: %s:%i: no field %i: the data line has %i that can be "
                                   "taken (vcardroll --fields %s)%s\n",
        settings_.input, first_line_, n, takeable, settings_.input,
        n == takeable + 1 ? "; its last field, with the lines behind it, is --note last" : "")};
}

std::string_view ContactText::note() const
{
    std::string_view note = note_of(fields_.back(), text_.substr(data_line_size_ + 1));
    // A note of blanks and tabs alone is empty.
    return cdf::trimmed(note).empty() ? std::string_view{} : note;
}

namespace {

// The addresses of an e-mail field: its parts split by commas and
// semicolons outside quotes and angle brackets; of each part the texts in
// angle brackets and the words outside them that hold an @, so that a
// display name or a comment is left out; a part without one whole, so that
// nothing the export holds is lost.
void append_email_addresses(std::vector<std::string_view>& addresses, std::string_view field)
{
    // The bytes that part a field, or a word of a part, by a table.
    static constexpr auto parting = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : std::string_view(",;\"< \t"))
            table[c] = true;
        return table;
    }();
    auto parts = [](char c) { return parting[static_cast<unsigned char>(c)]; };
    auto take = [&](std::string_view part) {
        part = cdf::trimmed(part);
        if (part.empty())
            return;
        std::size_t count = addresses.size();
        for (std::size_t at = 0; at < part.size();) {
            char c = part[at];
            std::size_t close = c == '<' ? part.find('>', at)
                : c == '"'               ? part.find('"', at + 1)
                                         : std::string_view::npos;
            if (c == ' ' || c == '\t') {
                ++at;
            } else if (close != std::string_view::npos) {
                // An address in angle brackets, or a display name in quotes.
                std::string_view address = cdf::trimmed(part.substr(at + 1, close - at - 1));
                if (c == '<' && !address.empty())
                    addresses.push_back(address);
                at = close + 1;
            } else {
                std::size_t end = at + 1;
                while (end < part.size() && !(parts(part[end]) && part[end] != ',' && part[end] != ';'))
                    ++end;
                if (std::string_view word = part.substr(at, end - at);
                    word.find('@') != std::string_view::npos)
                    addresses.push_back(word);
                at = end;
            }
        }
        if (addresses.size() == count)
            addresses.push_back(part);
    };
    // Most fields hold one address alone: none of their bytes parts.
    auto none_parts = [&] {
#ifdef __SSE2__
        auto any_parting = [](__m128i bytes) {
            auto same = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
            return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_or_si128(same(','), same(';')), same('"')),
                       _mm_or_si128(_mm_or_si128(same('<'), same(' ')), same('\t'))))
                != 0;
        };
        if (field.size() >= 4)
            return !cdf::found_in(field, any_parting);
#endif
        return std::none_of(field.begin(), field.end(), parts);
    };
    if (none_parts()) {
        if (!field.empty())
            addresses.push_back(field);
        return;
    }
    char closing = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (closing != 0) {
            if (c == closing)
                closing = 0;
        } else if (c == '"' || c == '<') {
            closing = c == '"' ? '"' : '>';
        } else if (c == ',' || c == ';') {
            take(field.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    take(field.substr(begin));
}

bool is_digits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int number_of(std::string_view digits)
{
    int n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// Whether a day of a month is in the calendar; year 0 stands for a date
// without a year, which 29 February may be.
bool is_in_calendar(int year, int month, int day)
{
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1])
        return false;
    bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month != 2 || day < 29 || leap;
}

// A birthday as BDAY writes it, or "" where it is no date: YYYY-MM-DD and
// YYYYMMDD as they stand, DD.MM.YYYY and D.M.YYYY (day first) as
// YYYY-MM-DD, and --MMDD, a date without a year, where the version takes
// one (4.0). Into `room`, for a date that is written otherwise.
std::string_view birthday(std::string_view text, bool version_4, std::string& room)
{
    if (text.size() == 10 && text[4] == '-' && text[7] == '-' && is_digits(text.substr(0, 4))
        && is_digits(text.substr(5, 2)) && is_digits(text.substr(8, 2))) {
        bool date = is_in_calendar(
            number_of(text.substr(0, 4)), number_of(text.substr(5, 2)), number_of(text.substr(8, 2)));
        return date ? text : std::string_view{};
    }
    if (text.size() == 8 && is_digits(text)) {
        bool date = is_in_calendar(
            number_of(text.substr(0, 4)), number_of(text.substr(4, 2)), number_of(text.substr(6, 2)));
        return date ? text : std::string_view{};
    }
    if (text.size() == 6 && text.starts_with("--") && is_digits(text.substr(2))) {
        bool date = is_in_calendar(0, number_of(text.substr(2, 2)), number_of(text.substr(4, 2)));
        return date && version_4 ? text : std::string_view{};
    }
    std::size_t first_dot = text.find('.');
    std::size_t second_dot = text.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos)
        return {};
    std::string_view day = text.substr(0, first_dot);
    std::string_view month = text.substr(first_dot + 1, second_dot - first_dot - 1);
    std::string_view year = text.substr(second_dot + 1);
    if (day.size() > 2 || month.size() > 2 || year.size() != 4 || !is_digits(day) || !is_digits(month)
        || !is_digits(year) || !is_in_calendar(number_of(year), number_of(month), number_of(day)))
        return {};
    room = cdf::format(
        "%s-%s%s-%s%s", year, month.size() == 1 ? "0" : "", month, day.size() == 1 ? "0" : "", day);
    return room;
}

// The categories of a category field: split at commas, each trimmed, none
// empty and none that `categories` holds already.
void append_categories(std::vector<std::string_view>& categories, std::string_view field)
{
    for (std::size_t begin = 0; begin <= field.size();) {
        std::size_t comma = std::min(field.find(',', begin), field.size());
        std::string_view category = cdf::trimmed(field.substr(begin, comma - begin));
        if (!category.empty()
            && std::find(categories.begin(), categories.end(), category) == categories.end())
            categories.push_back(category);
        begin = comma + 1;
    }
}

// The parameters of a property's types: as vCard 3.0 writes them, TYPE
// with every type in upper case behind `first` where there is one; as 4.0
// writes them, TYPE in lower case and PREF=1 for pref.
std::string parameters(const std::vector<std::string>& types, bool version_4, std::string_view first = "")
{
    std::string text;
    bool listed = !first.empty();
    if (listed)
        text.append(";TYPE=").append(first);
    bool pref = false;
    for (const std::string& type : types) {
        if (version_4 && type == "pref") {
            pref = true;
            continue;
        }
        text.append(listed ? "," : ";TYPE=").append(version_4 ? type : cdf::ascii_upper(type));
        listed = true;
    }
    if (pref)
        text.append(";PREF=1");
    return text;
}

// What a property's content line begins with, up to its value: its name,
// its parameters and the colon.
std::string property_head(const Chosen& chosen, bool version_4)
{
    // By Kind.
    static constexpr std::string_view names[]
        = {"TEL", "EMAIL", "ADR", "ORG", "TITLE", "ROLE", "NICKNAME", "BDAY", "URL", "CATEGORIES", "NOTE"};
    static_assert(std::size(names) == static_cast<std::size_t>(Kind::note) + 1);
    std::string head(names[static_cast<std::size_t>(chosen.kind)]);
    switch (chosen.kind) {
    case Kind::tel:
        head.append(version_4 ? ";VALUE=text" : "").append(parameters(chosen.types, version_4));
        break;
    case Kind::email:
        head.append(parameters(chosen.types, version_4, version_4 ? "" : "INTERNET"));
        break;
    case Kind::adr:
        head.append(parameters(chosen.types, version_4));
        break;
    default:
        break;
    }
    return head.append(":");
}

// The value of an ADR of its fields into `value`, or "" when all its
// components are empty: one field alone is the whole address, in the
// street component; else they are the street, locality, region, postal code
// and country.
void make_address(std::string& value, const Chosen& chosen, ContactText& text)
{
    // PO box; extended address; street; locality; region; postal code;
    // country.
    value = ";;";
    bool any = false;
    for (std::size_t i = 0; i < 5; ++i) {
        std::string_view component = i < chosen.fields.size() ? text.field(chosen.fields[i]) : "";
        any = any || has_visible_character(component);
        value.append(i == 0 ? "" : ";");
        append_escaped(value, component);
    }
    if (!any)
        value.clear();
}

// Writes N: its components escaped, split by semicolons; `plain` where
// every one of them is plain text (is_plain_text), which needs none.
void write_structured_name(cdf::Output& out, const NameParts& name, bool plain)
{
    std::array<std::string_view, 5> parts = name.in_order();
    // N: and the parts behind their semicolons, each part by `put_part`.
    auto lay_out = [&](auto put, auto put_part) {
        put("N:");
        put_part(parts.front());
        for (std::size_t i = 1; i < parts.size(); ++i) {
            put(";");
            put_part(parts[i]);
        }
    };
    std::size_t size = 2 + parts.size() - 1;
    for (std::string_view part : parts)
        size += part.size();
    if (plain && size <= content_line_octets) {
        cdf::Line line(out, size + 2);
        // An empty part may be a view of no address, which memcpy must not get.
        auto text = [&](std::string_view bytes) {
            if (!bytes.empty())
                line.text(bytes);
        };
        lay_out(text, text);
        line.end();
        return;
    }
    ContentLine line(out);
    lay_out([&](std::string_view bytes) { line.put(bytes); },
        [&](std::string_view part) { line.put_text(part); });
    line.end();
}

} // namespace

cdf::Failure input_changed(const Settings& settings)
{
    return {cdf::format("vcardroll: %s: changed while it was read\n", settings.input)};
}

CardWriter::CardWriter(const Settings& settings) : settings_(settings), name_(settings)
{
    for (const Chosen& chosen : settings.chosen)
        heads_.push_back(property_head(chosen, settings.version_4));
    first_categories_ = settings.chosen.size();
    for (std::size_t i = 0; i < settings.chosen.size(); ++i) {
        if (settings.chosen[i].kind != Kind::categories)
            continue;
        if (categories_fields_.empty())
            first_categories_ = i;
        categories_fields_.push_back(settings.chosen[i].fields.front());
    }
}

CardName::CardName(const Settings& settings)
    : text(settings), settings_(settings), has_name_parts_(settings.has_name_parts())
{
    fields_.push_back(settings.name);
    fields_.insert(fields_.end(), settings.name_parts.begin(), settings.name_parts.end());
    for (const Chosen& chosen : settings.chosen)
        if (!chosen.takes_last_field())
            fields_.insert(fields_.end(), chosen.fields.begin(), chosen.fields.end());
    fields_.push_back(settings.uid);
    std::erase(fields_, 0);
    for (FieldNumber n : fields_)
        highest_field_ = std::max(highest_field_, n);
}

bool CardName::gets_card(const Contact& contact)
{
    text.read(contact);
    // Most data lines have every field; else the first missing one is told.
    if (!text.has(highest_field_))
        for (FieldNumber n : fields_)
            text.field(n);
    name_ = text.field(settings_.name);
    // N's parts make the name where there is none; else they wait for the
    // card, so that a contact whose card is only to be told is read no
    // further.
    parts_read_ = false;
    if (has_name_parts_ && !has_visible_character(name_)) {
        read_parts();
        made_full_name_ = full_name(parts);
        name_ = made_full_name_;
    }
    // A vCard must have an FN, and one that a person can read: the name,
    // else the first e-mail address or phone number, else the organisation.
    // The first value that a person can read of the properties `taken`:
    auto first_visible = [&](auto taken) {
        for (const Chosen& chosen : settings_.chosen) {
            if (!taken(chosen.kind))
                continue;
            scratch_.clear();
            if (chosen.kind == Kind::email)
                append_email_addresses(scratch_, text.field(chosen.fields.front()));
            else
                scratch_.push_back(text.field(chosen.fields.front()));
            for (std::string_view value : scratch_)
                if (has_visible_character(value))
                    return value;
        }
        return std::string_view{};
    };
    formatted_name = name_;
    if (!has_visible_character(formatted_name))
        formatted_name = first_visible([](Kind kind) { return kind == Kind::email || kind == Kind::tel; });
    named_by_organisation = formatted_name.empty();
    if (formatted_name.empty())
        formatted_name = first_visible([](Kind kind) { return kind == Kind::org; });
    return !formatted_name.empty();
}

std::string_view CardName::uid_source()
{
    std::string_view id = settings_.uid != 0 ? text.field(settings_.uid) : std::string_view{};
    std::string_view source = has_visible_character(id) ? id : formatted_name;
    // Most sources have nothing to leave out, and are not copied.
    if (is_plain_text(source))
        return source;
    uid_source_.clear();
    append_unescaped(uid_source_, source);
    return uid_source_;
}

void CardName::read_parts()
{
    auto field = [&](NamePart part) { return text.field(settings_.name_parts[part]); };
    parts = {field(NamePart::family), field(NamePart::given), field(NamePart::additional),
        field(NamePart::prefix), field(NamePart::suffix)};
    parts_read_ = true;
}

void CardName::read_structured_name()
{
    if (has_name_parts_ && !parts_read_)
        read_parts();
    formatted_name_plain = is_plain_text(formatted_name);
    // N's parts split from a name that a person can read, which FN then
    // is, are pieces of it: plain text where it is.
    bool parts_of_plain_name = false;
    if (!has_name_parts_) {
        bool visible = has_visible_character(name_);
        split_name(visible ? name_ : "", parts, spaced_name_);
        parts_of_plain_name = !visible || formatted_name_plain;
    }
    parts_plain = parts_of_plain_name
        || std::ranges::all_of(parts.in_order(), [](std::string_view part) { return is_plain_text(part); });
}

bool CardWriter::read(const Contact& contact)
{
    if (!name_.gets_card(contact)) {
        ++contacts_passed_over_;
        return false;
    }
    name_.read_structured_name();
    return true;
}

void CardWriter::write(cdf::Output& out, std::string_view uuid)
{
    ++cards_written_;
    // The lines of a known size, none longer than a content line may be,
    // are written whole.
    {
        cdf::Line line(out, 36);
        line.text("BEGIN:VCARD");
        line.end();
        line.text(settings_.version_4 ? "VERSION:4.0" : "VERSION:3.0");
        line.end();
        // A card named by its organisation is an organisation's.
        if (settings_.version_4 && name_.named_by_organisation) {
            line.text("KIND:org");
            line.end();
        }
    }
    write_line(out, "FN:", name_.formatted_name, name_.formatted_name_plain ? Value::as_is : Value::text);
    write_structured_name(out, name_.parts, name_.parts_plain);
    {
        cdf::Line line(out, 13 + uuid.size() + 2);
        line.text("UID:urn:uuid:");
        line.text(uuid);
        line.end();
    }
    ContactText& text = name_.text;
    for (std::size_t i = 0; i < settings_.chosen.size(); ++i) {
        const Chosen& chosen = settings_.chosen[i];
        std::string_view head = heads_[i];
        switch (chosen.kind) {
        case Kind::adr:
            write_address(out, head, chosen);
            break;
        case Kind::email:
            write_emails(out, head, text.field(chosen.fields.front()));
            break;
        case Kind::categories:
            if (i == first_categories_)
                write_categories(out, head);
            break;
        case Kind::bday:
            write_birthday(out, head, text.field(chosen.fields.front()));
            break;
        case Kind::url:
            write_url(out, head, text.field(chosen.fields.front()));
            break;
        default:
            if (std::string_view value = text.field(chosen.fields.front()); !value.empty())
                write_line(out, head, value, Value::text);
            break;
        }
    }
    cdf::Line line(out, 11);
    line.text("END:VCARD");
    line.end();
}

void CardWriter::write_address(cdf::Output& out, std::string_view head, const Chosen& chosen)
{
    make_address(value_, chosen, name_.text);
    if (!value_.empty())
        write_line(out, head, value_, Value::as_is);
}

void CardWriter::write_emails(cdf::Output& out, std::string_view head, std::string_view field)
{
    values_.clear();
    append_email_addresses(values_, field);
    for (std::string_view address : values_)
        if (!address.empty())
            write_line(out, head, address, Value::text);
}

void CardWriter::write_birthday(cdf::Output& out, std::string_view head, std::string_view given)
{
    std::string_view date = birthday(given, settings_.version_4, value_);
    if (!date.empty()) {
        write_line(out, head, date, Value::as_is);
    } else if (!given.empty()) {
        if (birthdays_passed_over_++ == 0)
            first_birthday_passed_over_
                = cdf::format("%s:%i: \"%s\"", settings_.input, name_.text.first_line(), given);
    }
}

void CardWriter::write_url(cdf::Output& out, std::string_view head, std::string_view url)
{
    if (url.empty())
        return;
    ContentLine line(out);
    line.put(head);
    line.put_uri(url);
    line.end();
}

// CATEGORIES, one for all the fields of --categories: their categories in
// turn, without repeats, each escaped.
void CardWriter::write_categories(cdf::Output& out, std::string_view head)
{
    // One field of one category, as most contacts have, is that category.
    if (categories_fields_.size() == 1) {
        std::string_view field = name_.text.field(categories_fields_.front());
        if (field.find(',') == std::string_view::npos) {
            if (std::string_view category = cdf::trimmed(field); !category.empty())
                write_line(out, head, category, Value::text);
            return;
        }
    }
    values_.clear();
    for (FieldNumber n : categories_fields_)
        append_categories(values_, name_.text.field(n));
    if (values_.empty())
        return;
    // One category, as most contacts have, is escaped as it is written.
    if (values_.size() == 1) {
        write_line(out, head, values_.front(), Value::text);
        return;
    }
    value_.clear();
    for (std::string_view category : values_)
        append_escaped(value_.append(value_.empty() ? "" : ","), category);
    write_line(out, head, value_, Value::as_is);
}

} // namespace vcardroll
