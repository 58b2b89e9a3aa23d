/*
 * Hashes a stream in 64-byte blocks: update() compresses whole blocks straight from the caller's
 * memory and keeps the rest in block_, which digest() pads and compresses before reading the
 * result out of state_. Nothing puts the starting state back afterwards, so an object serves for
 * one message.
 */
#include "sha1.h"

#include <algorithm>
#include <cstring>

namespace vcardroll {

namespace {

std::uint32_t big_endian_word(const unsigned char* bytes)
{
    // Widened before the shift, as a byte promoted to int could reach the sign bit at 24.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8
        | std::uint32_t{bytes[3]};
}

} // namespace

void Sha1::update(std::string_view bytes)
{
    length_ += bytes.size();
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    if (held_ > 0) {
        std::size_t taken = std::min(left, block_.size() - held_);
        std::memcpy(block_.data() + held_, from, taken);
        held_ += taken;
        from += taken;
        left -= taken;
        // All input is taken here; going on would set held_ to 0 and lose it.
        if (held_ < block_.size())
            return;
        compress(block_.data());
        held_ = 0;
    }
    for (; left >= block_.size(); from += block_.size(), left -= block_.size())
        compress(from);
    std::memcpy(block_.data(), from, left);
    held_ = left;
}

Sha1::Digest Sha1::digest()
{
    // The padding: a one bit, zeros, and the length in bits, big-endian,
    // at the end of a block; in a block of its own where the length has no
    // room behind the bytes held.
    std::uint64_t bits = length_ * 8;
    block_[held_++] = 0x80;
    // With 55 bytes held, the 0x80 makes 56 and the length just fits; with 56 it makes 57, and the
    // length needs a second block.
    if (held_ > block_.size() - 8) {
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(held_), block_.end(), 0);
        compress(block_.data());
        held_ = 0;
    }
    std::fill(block_.begin() + static_cast<std::ptrdiff_t>(held_), block_.end() - 8, 0);
    for (std::size_t i = 0; i < 8; ++i)
        block_[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    compress(block_.data());
    Digest digest;
    for (std::size_t i = 0; i < 20; ++i)
        digest[i] = static_cast<unsigned char>(state_[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

void Sha1::compress(const unsigned char* block)
{
    std::uint32_t w[16];
    for (std::size_t i = 0; i < 16; ++i)
        w[i] = big_endian_word(block + 4 * i);
    std::uint32_t a = state_[0];
    std::uint32_t b = state_[1];
    std::uint32_t c = state_[2];
    std::uint32_t d = state_[3];
    std::uint32_t e = state_[4];
    // The steps overwrite w and the working words, so state_ keeps the old values to add to.
    sha1_rounds::steps(a, b, c, d, e, w);
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

} // namespace vcardroll
