#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "contact.h"
#include "name.h"
#include "output.h"
#include "settings.h"
#include "uid.h"
#include "vcard.h"

namespace vcardroll {

// One contact's fields by number: as the export has them, and in UTF-8.
// The texts it gives stay valid until the next read().
class ContactText {
public:
    explicit ContactText(const Settings& settings) : settings_(settings) { }

    void read(const Contact& contact);
    // Field `n` as it stands in the export; throws Failure for one that the
    // data line doesn't have.
    std::string_view raw(cdf::FieldNumber n) const;
    // Field `n` in UTF-8: last_field for the last field through the
    // continuation lines, which the contact must hold; 0 for none.
    std::string_view field(cdf::FieldNumber n);
    // The last field's part on the data line, as the export has it.
    std::string_view last_on_data_line() const { return raw_fields_.back(); }

private:
    const Settings& settings_;
    const Contact* contact_ = nullptr;
    std::vector<std::string_view> raw_fields_;
    // The fields taken so far in UTF-8, each once, where the export is in
    // another character set: texts in utf8_, which has room for all.
    std::string utf8_;
    std::vector<std::optional<std::string_view>> utf8_fields_;
    std::string note_;
    bool note_taken_ = false;
};

// Writes the cards of a run, one a contact, and counts what it passes over.
// What a card is made of is kept from one to the next, so that its buffers
// need not be made again.
class CardWriter {
public:
    CardWriter(cdf::Output& out, const Settings& settings);

    // The card of `contact`, which `reader` has just read: the continuation
    // lines that it asks for come from there.
    void write(Contact& contact, ContactReader& reader);
    // The contacts with nothing to make an FN of.
    std::int64_t contacts_passed_over() const { return contacts_passed_over_; }
    // The birthdays left out because they are no date.
    std::int64_t birthdays_passed_over() const { return birthdays_passed_over_; }

private:
    void write_uid(const Contact& contact, std::string_view name);
    void write_note_as_read(const Contact& contact, ContactReader& reader);
    void put_note_line(ContentLine& line, std::string_view text);

    cdf::Output& out_;
    const Settings& settings_;
    std::int64_t contacts_passed_over_ = 0;
    std::int64_t birthdays_passed_over_ = 0;
    std::set<Uuid> uids_;
    // The chosen NOTE that is written as its lines are read, where the last
    // field is taken by that one property alone; npos where the contact's
    // lines are held instead.
    std::size_t note_as_read_ = std::string_view::npos;
    // Whether the contact's lines are held, for the last field taken else.
    bool holds_lines_ = false;
    std::string note_line_;
    std::string note_utf8_;

    ContactText text_;
    NameParts parts_;
    std::string name_;
    // For each property chosen: its values, and the value of an address.
    std::vector<std::vector<std::string_view>> values_;
    std::vector<std::string> addresses_;
    std::string categories_;
};

} // namespace vcardroll
