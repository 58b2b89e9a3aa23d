#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace cdf {

// Room for bytes that grows and shrinks in place where the allocator can
// (realloc), so that the room of a long line or a large contact is not
// copied, nor held twice, as it grows.
class Bytes {
public:
    char* data() const { return bytes_.get(); }
    std::size_t capacity() const { return capacity_; }
    // Makes room for `capacity` bytes, keeping those that fit; throws
    // std::bad_alloc.
    void resize(std::size_t capacity)
    {
        auto* resized = static_cast<char*>(std::realloc(bytes_.get(), capacity));
        if (resized == nullptr)
            throw std::bad_alloc();
        static_cast<void>(bytes_.release());
        bytes_.reset(resized);
        capacity_ = capacity;
    }

private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<char[], Free> bytes_;
    std::size_t capacity_ = 0;
};

// Copies `bytes` to `to`; a short text, as most are, by two copies of a
// fixed size that overlap, which read and write no byte outside it.
inline void copy_exactly(char* to, std::string_view bytes)
{
    const char* from = bytes.data();
    std::size_t size = bytes.size();
    auto two_copies = [&](auto word) {
        std::memcpy(&word, from, sizeof word);
        std::memcpy(to, &word, sizeof word);
        std::memcpy(&word, from + size - sizeof word, sizeof word);
        std::memcpy(to + size - sizeof word, &word, sizeof word);
    };
    if (size > 16 && size <= 32)
        two_copies(std::array<char, 16>{});
    else if (size >= 8 && size <= 16)
        two_copies(std::uint64_t{});
    else if (size >= 4 && size < 8)
        two_copies(std::uint32_t{});
    else if (size > 0 && size < 4)
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
    else if (size > 32)
        std::memcpy(to, from, size);
}

} // namespace cdf
