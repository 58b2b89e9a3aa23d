#pragma once

#include <cstddef>
#include <string_view>

namespace cdf {

// A buffer noted as readable from its start to its end, for as long as this
// lives: the copies of a fixed size that Line makes may read past a text's
// end, and check that they stay inside a buffer so noted.
class ReadableNote {
public:
    ReadableNote(const char* begin, std::size_t size);
    ~ReadableNote();
    ReadableNote(const ReadableNote&) = delete;
    ReadableNote& operator=(const ReadableNote&) = delete;

private:
    const char* begin_;
};

// Whether the `size` bytes from `begin` on lie inside one buffer noted as
// readable.
bool is_noted_readable(const char* begin, std::size_t size);

} // namespace cdf
