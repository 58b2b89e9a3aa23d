/*
 * Keeps one program-wide list of byte ranges: a ReadableNote adds its range when made and removes
 * it when destroyed, and is_noted_readable() searches the list.
 */
#include "readable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace cdf {

namespace {

// The buffers noted, as their start and end; few live at a time.
std::vector<std::pair<const char*, const char*>>& noted()
{
    static std::vector<std::pair<const char*, const char*>> buffers;
    return buffers;
}

} // namespace

ReadableNote::ReadableNote(const char* begin, std::size_t size) : begin_(begin)
{
    noted().emplace_back(begin, begin + size);
}

ReadableNote::~ReadableNote()
{
    auto& buffers = noted();
    buffers.erase(std::find_if(
        buffers.begin(), buffers.end(), [this](const auto& buffer) { return buffer.first == begin_; }));
}

bool is_noted_readable(const char* begin, std::size_t size)
{
    return std::any_of(noted().begin(), noted().end(), [&](const auto& buffer) {
        // `begin` is compared with the end first, so that the difference cast to an unsigned size
        // isn't negative.
        return buffer.first <= begin && begin <= buffer.second
            && size <= static_cast<std::size_t>(buffer.second - begin);
    });
}

} // namespace cdf
