#include "contact.h"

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
    for (std::size_t separator; (separator = text.find(cdf::separator)) != std::string_view::npos;) {
        fields.push_back(text.substr(0, separator));
        text.remove_prefix(separator + cdf::separator.size());
    }
    fields.push_back(text);
}

std::string Contact::note(std::string_view on_data_line) const
{
    // The note's lines are on_data_line and lines[1] on; the last of them
    // is lines[last], or on_data_line for 0.
    auto line = [&](std::size_t i) { return i == 0 ? on_data_line : std::string_view(lines[i]); };
    std::size_t last = lines.size() - 1;
    while (last > 0 && !line(last).ends_with('"'))
        --last;
    bool quoted = line(last).ends_with('"');
    if (!quoted) {
        last = lines.size() - 1;
        while (last > 0 && trimmed(line(last)).empty())
            --last;
    }
    std::string text(on_data_line);
    for (std::size_t i = 1; i <= last; ++i)
        text.append("\n").append(lines[i]);
    if (quoted)
        text.pop_back();
    return text;
}

bool LineReader::next(std::string& line)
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
    while (!ahead_ && lines_.next(line)) {
        if (is_data_line(line)) {
            ahead_ = std::move(line);
            ahead_number_ = lines_.number();
        }
    }
    if (!ahead_)
        return false;
    contact.first_line = ahead_number_;
    contact.lines.clear();
    contact.lines.push_back(std::move(*ahead_));
    ahead_.reset();
    while (lines_.next(line)) {
        if (is_data_line(line)) {
            ahead_ = std::move(line);
            ahead_number_ = lines_.number();
            break;
        }
        contact.lines.push_back(line);
    }
    return true;
}

} // namespace vcardroll
