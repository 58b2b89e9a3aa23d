#include "contact.h"

#include "record.h"

namespace vcardroll {

namespace {

bool is_data_line(std::string_view line)
{
    return line.starts_with(cdf::data_line_start);
}

} // namespace

std::vector<std::string_view> Contact::fields() const
{
    std::string_view text = std::string_view(lines.front()).substr(cdf::data_line_start.size());
    std::vector<std::string_view> fields;
    for (std::size_t separator; (separator = text.find(cdf::separator)) != std::string_view::npos;) {
        fields.push_back(text.substr(0, separator));
        text.remove_prefix(separator + cdf::separator.size());
    }
    fields.push_back(text);
    return fields;
}

std::string Contact::last_field(std::string_view on_data_line) const
{
    std::string text(on_data_line);
    for (std::size_t i = 1; i < lines.size(); ++i)
        text.append("\n").append(lines[i]);
    if (text.ends_with('"'))
        text.pop_back();
    return text;
}

// The next line whole, its pieces of a record each joined, without its
// line feed; false at the end of the input.
bool ContactReader::next_line(std::string& line)
{
    line.clear();
    bool any = false;
    while (const cdf::Record* record = input_.next_record(cdf::Reading::keep_first)) {
        any = true;
        std::string_view piece = record->text();
        if (piece.ends_with('\n')) {
            line.append(piece.substr(0, piece.size() - 1));
            break;
        }
        line.append(piece);
    }
    lines_read_ += any ? 1 : 0;
    return any;
}

bool ContactReader::next(Contact& contact)
{
    std::string line;
    while (!ahead_ && next_line(line)) {
        if (is_data_line(line)) {
            ahead_ = std::move(line);
            ahead_number_ = lines_read_;
        }
    }
    if (!ahead_)
        return false;
    contact.first_line = ahead_number_;
    contact.lines.clear();
    contact.lines.push_back(std::move(*ahead_));
    ahead_.reset();
    while (next_line(line)) {
        if (is_data_line(line)) {
            ahead_ = std::move(line);
            ahead_number_ = lines_read_;
            break;
        }
        contact.lines.push_back(line);
    }
    return true;
}

} // namespace vcardroll
