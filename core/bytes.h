#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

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

} // namespace cdf
