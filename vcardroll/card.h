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
    // continuation lines, 0 for none.
    std::string_view field(cdf::FieldNumber n);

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
    CardWriter(cdf::Output& out, const Settings& settings) : out_(out), settings_(settings), text_(settings)
    {
    }

    void write(const Contact& contact);
    // The contacts with nothing to make an FN of.
    std::int64_t contacts_passed_over() const { return contacts_passed_over_; }
    // The birthdays left out because they are no date.
    std::int64_t birthdays_passed_over() const { return birthdays_passed_over_; }

private:
    void write_uid(const Contact& contact, std::string_view name);

    cdf::Output& out_;
    const Settings& settings_;
    std::int64_t contacts_passed_over_ = 0;
    std::int64_t birthdays_passed_over_ = 0;
    std::set<Uuid> uids_;

    ContactText text_;
    NameParts parts_;
    std::string name_;
    // For each property chosen: its values, and the value of an address.
    std::vector<std::vector<std::string_view>> values_;
    std::vector<std::string> addresses_;
    std::string categories_;
};

} // namespace vcardroll
