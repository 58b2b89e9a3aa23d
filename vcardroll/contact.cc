/*
 * Cuts an input into contacts while reading one line ahead. ContactReader keeps that line in
 * ahead_, and whether it is a data line decides where a contact ends. So next() comes first, then
 * next_line() or hold_lines() for the lines behind it; a later next() passes over those not asked
 * for. Contact::note() works on held lines alone, so hold_lines() has to run before it.
 */
#include "contact.h"

#include <cassert>

#include "record.h"
#include "vcard.h"

namespace vcardroll {

bool is_data_line(std::string_view line)
{
    return line.starts_with(cdf::data_line_start);
}

void Contact::split_fields(std::vector<std::string_view>& fields) const
{
    std::string_view text = std::string_view(lines.front()).substr(cdf::data_line_start.size());
    fields.clear();
    // Each separator closes one field and the rest is the last, so even a line without separators
    // gives one field.
    for (std::size_t separator; (separator = text.find(cdf::separator)) != std::string_view::npos;) {
        fields.push_back(text.substr(0, separator));
        text.remove_prefix(separator + cdf::separator.size());
    }
    fields.push_back(text);
}

NoteSpan Contact::note_span(std::string_view on_data_line) const
{
    if (note_end.last_quoted > 0)
        return {note_end.last_quoted, true};
    if (on_data_line.ends_with('"'))
        return {0, true};
    return {note_end.last_visible, false};
}

std::string Contact::note(std::string_view on_data_line) const
{
    NoteSpan span = note_span(on_data_line);
    std::string text(on_data_line);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(span.lines); ++i)
        text.append("\n").append(lines[i]);
    // A quoted span's last line ends with the closing quote, so that quote is the last byte here.
    if (span.quoted)
        text.pop_back();
    return text;
}

bool LineReader::next(std::string_view& line)
{
    const cdf::Record* record = input_.next_record(cdf::Reading::keep_first);
    if (record == nullptr)
        return false;
    ++lines_read_;
    line = record->text();
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        return true;
    }
    // Copied before the next record is read, since the view is into the record's own text.
    joined_.assign(line);
    while ((record = input_.next_record(cdf::Reading::keep_first)) != nullptr) {
        std::string_view piece = record->text();
        if (piece.ends_with('\n')) {
            joined_.append(piece.substr(0, piece.size() - 1));
            break;
        }
        joined_.append(piece);
    }
    line = joined_;
    return true;
}

bool ContactReader::read_ahead()
{
    std::string_view line;
    has_ahead_ = lines_.next(line);
    ahead_.assign(line);
    return has_ahead_;
}

bool ContactReader::next(Contact& contact)
{
    // Clearing has_ahead_ drops a line that is no data line, so that the next round reads another.
    for (;; has_ahead_ = false) {
        if (!has_ahead_ && !read_ahead())
            return false;
        if (is_data_line(ahead_))
            break;
    }
    contact.first_line = lines_.number();
    contact.lines.resize(1);
    contact.lines.front().swap(ahead_);
    read_ahead();
    bool continued = has_ahead_ && !is_data_line(ahead_);
    contact.note_end = {};
    // An end is taken only for a contact with continuation lines; taking one for others would
    // shift all later ends.
    if (continued && note_ends_ != nullptr) {
        // The check read the same contacts.
        [[maybe_unused]] bool found = note_ends_->next(contact.note_end);
        assert(found);
    }
    return true;
}

bool ContactReader::next_line(std::string& line)
{
    if (!has_ahead_ || is_data_line(ahead_))
        return false;
    line.swap(ahead_);
    read_ahead();
    return true;
}

void ContactReader::hold_lines(Contact& contact)
{
    // The empty string at the back is the room for the next line; the one left unfilled is
    // removed.
    contact.lines.emplace_back();
    while (next_line(contact.lines.back()))
        contact.lines.emplace_back();
    contact.lines.pop_back();
}

} // namespace vcardroll
