#pragma once

#include <cstdint>
#include <set>

#include "contact.h"
#include "output.h"
#include "settings.h"
#include "uid.h"

namespace vcardroll {

// Writes the cards of a run, one a contact, and counts what it passes over.
class CardWriter {
public:
    CardWriter(cdf::Output& out, const Settings& settings) : out_(out), settings_(settings) { }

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
};

} // namespace vcardroll
