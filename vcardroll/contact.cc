#include "contact.h"

#include "content_line.h"
#include "record.h"

namespace vcardroll {

void Contact::split_fields(std::vector<std::string_view>& fields) const
{
    cdf::split_fields(line(0).substr(cdf::data_line_start.size()), fields);
}

NoteSpan Contact::note_span(std::string_view on_data_line) const
{
    for (std::size_t i = line_count() - 1; i > 0; --i)
        if (line(i).ends_with('"'))
            return {i, true};
    if (on_data_line.ends_with('"'))
        return {0, true};
    std::size_t visible = line_count() - 1;
    while (visible > 0 && trimmed(line(visible)).empty())
        --visible;
    return {visible, false};
}

bool ContactReader::read_ahead()
{
    std::string_view line;
    has_ahead_ = lines_.next(line);
    if (has_ahead_ && lines_.number() == 1)
        first_line_.assign(line.substr(0, 256));
    ahead_.assign(line);
    return has_ahead_;
}

bool ContactReader::next(Contact& contact)
{
    while (!has_ahead_ || !cdf::is_data_line(ahead_))
        if (!read_ahead())
            return false;
    contact.first_line = lines_.number();
    contact.text_.swap(ahead_);
    contact.ends_.assign(1, contact.text_.size());
    std::string_view line;
    while ((has_ahead_ = lines_.next(line)) && !cdf::is_data_line(line)) {
        contact.text_.append(line);
        contact.ends_.push_back(contact.text_.size());
    }
    if (has_ahead_)
        ahead_.assign(line);
    return true;
}

} // namespace vcardroll
