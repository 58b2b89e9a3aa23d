#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "contact.h"
#include "content_line.h"
#include "failure.h"
#include "format.h"
#include "name.h"
#include "output.h"
#include "settings.h"

namespace vcardroll {

// One contact in UTF-8, and its fields by number. A contact in a
// single-byte character set is converted whole, once: its separators, line
// feeds and quotes are ASCII, which the conversion keeps, so its fields are
// the fields converted. The texts it gives stay valid until the next read().
class ContactText {
public:
    explicit ContactText(const Settings& settings) : settings_(settings) { }

    void read(const Contact& contact);
    // The number of the contact's data line.
    std::int64_t first_line() const { return first_line_; }
    // Whether the data line has field `n`, which field() takes.
    bool has(cdf::FieldNumber n) const { return n <= takeable(); }
    // Field `n`: last_field for the last field through the continuation
    // lines, 0 for none; throws Failure for one that the data line doesn't
    // have.
    std::string_view field(cdf::FieldNumber n) const
    {
        if (n <= 0)
            return n == 0 ? std::string_view{} : note();
        if (!has(n))
            fail_for_missing(n);
        std::string_view text = fields_[static_cast<std::size_t>(n - 1)];
        // A field of blanks and tabs alone is empty; most begin with neither.
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t') && cdf::trimmed(text).empty())
            return text.substr(0, 0);
        return text;
    }

private:
    // How many fields can be taken by number: all but the last.
    std::int64_t takeable() const { return static_cast<std::int64_t>(fields_.size()) - 1; }
    [[noreturn]] void fail_for_missing(cdf::FieldNumber n) const;
    std::string_view note() const;

    const Settings& settings_;
    std::int64_t first_line_ = 0;
    // The contact's lines in UTF-8, its own or those in utf8_, and the size
    // of its data line there.
    std::string_view text_;
    std::size_t data_line_size_ = 0;
    std::string utf8_;
    std::vector<std::string_view> fields_;
};

// What a contact's card is named by, FN and N, from its data line alone,
// and the fields it is read from. What it holds is kept from one contact
// to the next, so that its buffers need not be made again.
class CardName {
public:
    explicit CardName(const Settings& settings);

    // Works out as much as tells whether `contact` gets a card: its FN;
    // false for a contact passed over, which has nothing to make one of.
    // Throws Failure for a field that the data line lacks, the first in the
    // order of the options.
    bool gets_card(const Contact& contact);
    // After gets_card() gave true: works out N, and whether FN and N are
    // plain text.
    void read_structured_name();
    // After gets_card() gave true: the text that the card's UID is made of,
    // the --uid field's, else FN's, as the card holds it (UTF-8, without
    // the control characters that are left out).
    std::string_view uid_source();

    ContactText text;
    NameParts parts;
    // FN's value, and whether it is plain text, which needs no escaping;
    // whether it is the organisation's, which a 4.0 card tells by KIND.
    std::string_view formatted_name;
    bool formatted_name_plain = false;
    bool named_by_organisation = false;
    // Whether every one of N's parts is plain text.
    bool parts_plain = false;

private:
    // N's parts from their fields.
    void read_parts();

    const Settings& settings_;
    // Whether N's parts come from fields of their own.
    bool has_name_parts_;
    bool parts_read_ = false;
    // The fields that the settings name, but the last, in the order that a
    // missing one is told, and the highest of them.
    std::vector<cdf::FieldNumber> fields_;
    cdf::FieldNumber highest_field_ = 0;
    std::string_view name_;
    std::string made_full_name_;
    // A name's copy with its ideographic spaces made blanks, for N.
    std::string spaced_name_;
    std::vector<std::string_view> scratch_;
    std::string uid_source_;
};

// Writes the cards of a run, one a contact, each property as its field is
// taken, and counts what it passes over.
class CardWriter {
public:
    explicit CardWriter(const Settings& settings);

    // Works out the name of `contact`'s card; false for a contact passed
    // over.
    bool read(const Contact& contact);
    // Writes the card read, whose UID is urn:uuid: and `uuid`.
    void write(cdf::Output& out, std::string_view uuid);
    std::size_t cards_written() const { return cards_written_; }
    // The contacts with nothing to make an FN of.
    std::int64_t contacts_passed_over() const { return contacts_passed_over_; }
    // The birthdays left out because they are no date, and where the
    // first of them stands (FILE:LINE: "TEXT").
    std::int64_t birthdays_passed_over() const { return birthdays_passed_over_; }
    const std::string& first_birthday_passed_over() const { return first_birthday_passed_over_; }

private:
    // The content lines of a property behind its head, none for an empty
    // value.
    void write_address(cdf::Output& out, std::string_view head, const Chosen& chosen);
    void write_emails(cdf::Output& out, std::string_view head, std::string_view field);
    void write_birthday(cdf::Output& out, std::string_view head, std::string_view given);
    static void write_url(cdf::Output& out, std::string_view head, std::string_view url);
    void write_categories(cdf::Output& out, std::string_view head);

    const Settings& settings_;
    std::size_t cards_written_ = 0;
    std::int64_t contacts_passed_over_ = 0;
    std::int64_t birthdays_passed_over_ = 0;
    std::string first_birthday_passed_over_;
    // For each property chosen, what its content lines begin with.
    std::vector<std::string> heads_;
    // The first property chosen of CATEGORIES, which writes those of all;
    // settings.chosen.size() for none.
    std::size_t first_categories_;
    std::vector<cdf::FieldNumber> categories_fields_;
    CardName name_;
    // Room for a property's values, kept from one to the next.
    std::vector<std::string_view> values_;
    std::string value_;
};

// The failure of an input that no longer reads as the first reading read it.
cdf::Failure input_changed(const Settings& settings);

} // namespace vcardroll
