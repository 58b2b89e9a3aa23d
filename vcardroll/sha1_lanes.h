#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sha1.h"

namespace vcardroll {

// SHA-1 of eight messages at once, a message in each lane of a vector of
// eight words: the steps of Sha1 on eight blocks for the price of little
// more than one, where the machine has such vectors (AVX2).
inline constexpr std::size_t sha1_lanes = 8;

// Appends SHA-1's padding to a message: a one bit, zeros, and the length in
// bits, big-endian, so that it ends a 64-byte block.
void append_sha1_padding(std::string& message);

// The digests of messages padded by append_sha1_padding(), lane by lane; an
// empty lane gives no digest.
void sha1_of_each(
    const std::array<std::string_view, sha1_lanes>& padded, std::array<Sha1::Digest, sha1_lanes>& digests);

} // namespace vcardroll
