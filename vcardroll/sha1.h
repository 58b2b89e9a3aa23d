#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vcardroll {

// SHA-1 (RFC 3174), which a name-based UUID takes: the digest of the bytes
// given to update() in turn.
class Sha1 {
public:
    using Digest = std::array<unsigned char, 20>;

    void update(std::string_view bytes);
    Digest digest();

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 5> state_ = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The bytes of a block not yet compressed: block_[0, held_).
    std::array<unsigned char, 64> block_{};
    std::size_t held_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace vcardroll
