/*
 * Splits an input into contacts by reading one line past each, and finds within a contact's text
 * where its note ends and on which line a byte stands.
 */
#include "contact.h"

#include <algorithm>

#include "format.h"

namespace vcardroll {

std::int64_t Contact::line_of(std::size_t offset) const
{
    // Only line feeds before `offset` count, so a line feed belongs to the line it ends: with
    // first_line 7 and text "ab\ncd\n", offset 2 gives 7 and offset 3 gives 8.
    return first_line + std::count(text_.data(), text_.data() + offset, '\n');
}

std::string_view note_of(std::string_view on_data_line, std::string_view lines)
{
    // The ends of the last line that ends with a quote and of the last
    // that isn't blank, the continuation lines read from the last on.
    const char* quoted = nullptr;
    const char* visible = nullptr;
    for (std::size_t end = lines.size(); end > 0 && quoted == nullptr;) {
        // The line runs up to its line feed at end - 1.
        std::size_t feed_before = end == 1 ? std::string_view::npos : lines.rfind('\n', end - 2);
        // With no line feed before it, this is the first continuation line, and `end` becomes 0,
        // which ends the loop.
        std::size_t begin = feed_before == std::string_view::npos ? 0 : feed_before + 1;
        std::string_view line = lines.substr(begin, end - 1 - begin);
        if (line.ends_with('"'))
            quoted = line.data() + line.size() - 1;
        else if (visible == nullptr && !cdf::trimmed(line).empty())
            visible = line.data() + line.size();
        end = begin;
    }
    // A quote ending the data line's part counts only when no continuation line ends with one, yet
    // it still outranks unquoted text further down.
    if (quoted == nullptr && on_data_line.ends_with('"'))
        quoted = on_data_line.data() + on_data_line.size() - 1;
    const char* end = quoted != nullptr ? quoted
        : visible != nullptr            ? visible
                                        : on_data_line.data() + on_data_line.size();
    return {on_data_line.data(), static_cast<std::size_t>(end - on_data_line.data())};
}

bool ContactReader::next(Contact& contact)
{
    std::string_view line = ahead_;
    if (!has_ahead_) {
        bool first = lines_.number() == 0;
        if (!lines_.next(line))
            return false;
        if (first)
            first_line_.assign(line.substr(0, 256));
    }
    // A line kept from the last call is a data line already and passes straight through.
    while (!cdf::is_data_line(line))
        if (!lines_.next(line))
            return false;
    contact.clear();
    // Taken before the loop below reads on, while number() still tells the data line.
    contact.first_line = lines_.number();
    contact.append_line(line);
    while ((has_ahead_ = lines_.next(line)) && !cdf::is_data_line(line))
        contact.append_line(line);
    // At the end of the input the contact just gathered is still given; the next call finds
    // nothing ahead and returns false.
    ahead_ = has_ahead_ ? line : std::string_view{};
    return true;
}

} // namespace vcardroll
