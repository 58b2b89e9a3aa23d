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

using cdf::FieldNumber;

namespace vcardroll {

void ContactText::read(const Contact& contact)
{
    contact_ = &contact;
    contact.split_fields(raw_fields_);
    // Room for every field in UTF-8, which takes at most three bytes for
    // a byte of a single-byte character set, so that the texts of fields
    // taken before stay where they are.
    utf8_.clear();
    utf8_.reserve(3 * contact.data_line().size());
    utf8_fields_.assign(raw_fields_.size(), std::nullopt);
    note_taken_ = false;
}

void ContactText::fail_for_missing(FieldNumber n) const
{
    std::int64_t takeable = this->takeable();
    throw cdf::Failure{cdf::format("vcardroll: %s:%i: no field %i: the data line has %i that can be "
                                   "taken (vcardroll --fields %s)%s\n",
        settings_.input, contact_->first_line, n, takeable, settings_.input,
        n == takeable + 1 ? "; its last field, with the lines behind it, is --note last" : "")};
}

std::string_view ContactText::note_field()
{
    std::string_view note = contact_->note(raw_fields_.back());
    // The input was checked to be UTF-8 where it says it is.
    if (settings_.charset == Charset::utf8)
        return note;
    if (!note_taken_) {
        note_.clear();
        append_utf8(note_, note, settings_.charset);
        note_taken_ = true;
    }
    return note_;
}

namespace {

// The addresses of an e-mail field: its parts split by commas and
// semicolons outside quotes and angle brackets, and each part by blanks;
// an address in angle brackets is taken from them, and the display name
// before it left out.
void append_email_addresses(std::vector<std::string_view>& addresses, std::string_view field)
{
    // Most fields hold one address alone.
    static constexpr auto parted = [] {
        std::array<bool, 256> table{};
        for (unsigned char c : std::string_view(",;\"< \t"))
            table[c] = true;
        return table;
    }();
    if (std::none_of(
            field.begin(), field.end(), [](char c) { return parted[static_cast<unsigned char>(c)]; })) {
        if (!field.empty())
            addresses.push_back(field);
        return;
    }
    auto take = [&](std::string_view part) {
        for (;;) {
            std::size_t open = part.find('<');
            std::size_t close = part.find('>', open);
            std::string_view words = close == std::string_view::npos ? part : std::string_view{};
            for (std::size_t begin; (begin = words.find_first_not_of(" \t")) != std::string_view::npos;) {
                words.remove_prefix(begin);
                std::size_t end = std::min(words.find_first_of(" \t"), words.size());
                addresses.emplace_back(words.substr(0, end));
                words.remove_prefix(end);
            }
            if (close == std::string_view::npos)
                return;
            if (std::string_view address = trimmed(part.substr(open + 1, close - open - 1)); !address.empty())
                addresses.emplace_back(address);
            part.remove_prefix(close + 1);
        }
    };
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
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether a birthday is a date in a form that both vCard versions take:
// YYYY-MM-DD, YYYYMMDD or --MMDD.
bool is_date(std::string_view text)
{
    std::string digits;
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        digits = std::string(text.substr(0, 4)).append(text.substr(5, 2)).append(text.substr(8, 2));
    else if (text.size() == 8)
        digits = text;
    else if (text.size() == 6 && text.starts_with("--"))
        digits = "0000" + std::string(text.substr(2));
    if (digits.size() != 8 || !is_digits(digits))
        return false;
    int month = (digits[4] - '0') * 10 + (digits[5] - '0');
    int day = (digits[6] - '0') * 10 + (digits[7] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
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

// The content line of a property with a value that is not empty, behind
// its head; for CATEGORIES and ADR, the value is escaped already.
void write_property(cdf::Output& out, std::string_view head, Kind kind, std::string_view value)
{
    switch (kind) {
    case Kind::adr:
    case Kind::bday:
    case Kind::categories:
        write_line(out, head, value, Value::as_is);
        break;
    case Kind::url: {
        ContentLine line(out);
        line.put(head);
        line.put_uri(value);
        line.end();
        break;
    }
    default:
        write_line(out, head, value, Value::text);
        break;
    }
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

} // namespace

cdf::Failure input_changed(const Settings& settings)
{
    return {cdf::format("vcardroll: %s: changed while it was read\n", settings.input)};
}

CardWriter::CardWriter(cdf::Output& out, const Settings& settings, const RunUids& uids)
    : out_(out), settings_(settings), uids_(uids), content_(settings)
{
    for (const Chosen& chosen : settings.chosen)
        heads_.push_back(property_head(chosen, settings.version_4));
}

CardContent::CardContent(const Settings& settings) : text(settings), settings_(settings)
{
    // The fields in the order that a missing one is found.
    fields_.push_back(settings.name);
    fields_.insert(fields_.end(), settings.name_parts.begin(), settings.name_parts.end());
    for (const Chosen& chosen : settings.chosen)
        if (!chosen.takes_last_field())
            fields_.insert(fields_.end(), chosen.fields.begin(), chosen.fields.end());
    fields_.push_back(settings.uid);
    std::erase(fields_, 0);
}

bool CardContent::gets_card(const Contact& contact)
{
    text.read(contact);
    for (FieldNumber n : fields_)
        text.raw(n);
    name_ = text.field(settings_.name);
    // N's parts make the name where there is none; else they wait for the
    // card, so that a contact whose card is only to be told is read no
    // further.
    parts_read_ = false;
    if (settings_.has_name_parts() && !has_visible_character(name_)) {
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
    if (formatted_name.empty())
        formatted_name = first_visible([](Kind kind) { return kind == Kind::org; });
    return !formatted_name.empty();
}

std::string_view CardContent::uid_source()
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

void CardContent::read_parts()
{
    for (std::size_t i = 0; i < parts.size(); ++i)
        parts[i] = text.field(settings_.name_parts[i]);
    parts_read_ = true;
}

bool CardContent::read(const Contact& contact)
{
    bool card = gets_card(contact);
    if (settings_.has_name_parts() && !parts_read_)
        read_parts();
    formatted_name_plain = is_plain_text(formatted_name);
    // N's parts split from a name that a person can read, which FN then
    // is, are pieces of it: plain text where it is.
    bool parts_of_plain_name = false;
    if (!settings_.has_name_parts()) {
        bool visible = has_visible_character(name_);
        split_name(visible ? name_ : "", parts);
        parts_of_plain_name = !visible || formatted_name_plain;
    }
    parts_plain = parts_of_plain_name
        || std::all_of(parts.begin(), parts.end(), [](std::string_view part) { return is_plain_text(part); });
    // Each property's values: the addresses of an e-mail field, else one.
    // Those of the last field are taken as the card is written.
    const std::vector<Chosen>& all_chosen = settings_.chosen;
    values.resize(all_chosen.size());
    addresses.resize(all_chosen.size());
    categories.clear();
    birthdays_left_out = 0;
    for (std::size_t i = 0; i < all_chosen.size(); ++i) {
        const Chosen& chosen = all_chosen[i];
        std::vector<std::string_view>& these = values[i];
        these.clear();
        if (chosen.takes_last_field())
            continue;
        if (chosen.kind == Kind::adr) {
            make_address(addresses[i], chosen, text);
            these.push_back(addresses[i]);
        } else if (chosen.kind == Kind::email) {
            append_email_addresses(these, text.field(chosen.fields.front()));
        } else {
            these.push_back(text.field(chosen.fields.front()));
        }
        if (chosen.kind == Kind::bday && !these.front().empty() && !is_date(these.front())) {
            these.front() = {};
            ++birthdays_left_out;
        }
        if (chosen.kind == Kind::categories)
            for (std::string_view value : these)
                if (!value.empty())
                    append_escaped(categories.append(categories.empty() ? "" : ","), value);
    }
    return card;
}

void CardWriter::write(const Contact& contact)
{
    const std::vector<Chosen>& all_chosen = settings_.chosen;
    if (!content_.read(contact)) {
        ++contacts_passed_over_;
        return;
    }
    if (cards_written_ == uids_.size())
        throw input_changed(settings_);
    const Uuid& uuid = uids_[cards_written_++];
    birthdays_passed_over_ += content_.birthdays_left_out;
    // The lines of a known size, none longer than a content line may be,
    // are written whole.
    {
        cdf::Line line(out_, 26);
        line.text("BEGIN:VCARD");
        line.end();
        line.text(settings_.version_4 ? "VERSION:4.0" : "VERSION:3.0");
        line.end();
    }
    write_line(
        out_, "FN:", content_.formatted_name, content_.formatted_name_plain ? Value::as_is : Value::text);
    write_structured_name(out_, content_.parts, content_.parts_plain);
    {
        std::array<char, 36> text = uuid_text(uuid);
        cdf::Line line(out_, 13 + text.size() + 2);
        line.text("UID:urn:uuid:");
        line.text({text.data(), text.size()});
        line.end();
    }
    bool categories_written = false;
    for (std::size_t i = 0; i < all_chosen.size(); ++i) {
        const Chosen& chosen = all_chosen[i];
        if (chosen.kind == Kind::categories) {
            if (!categories_written && !content_.categories.empty())
                write_property(out_, heads_[i], chosen.kind, content_.categories);
            categories_written = true;
            continue;
        }
        if (chosen.takes_last_field() && chosen.kind == Kind::adr) {
            make_address(content_.addresses[i], chosen, content_.text);
            content_.values[i].push_back(content_.addresses[i]);
        } else if (chosen.takes_last_field()) {
            content_.values[i].push_back(content_.text.field(last_field));
        }
        for (std::string_view value : content_.values[i])
            if (!value.empty())
                write_property(out_, heads_[i], chosen.kind, value);
    }
    cdf::Line line(out_, 11);
    line.text("END:VCARD");
    line.end();
}

} // namespace vcardroll
