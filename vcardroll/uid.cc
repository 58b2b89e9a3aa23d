/*
 * Makes version 5 UUIDs out of SHA-1 digests and writes them as text. The overload that takes a
 * name hashes it behind its namespace and passes the digest to the other, which can also be given
 * a digest worked out elsewhere.
 */
#include "uid.h"

#include <algorithm>
#include <cstring>

namespace vcardroll {

Uuid name_based_uuid(const Uuid& space, std::string_view name)
{
    Sha1 sha1;
    sha1.update({reinterpret_cast<const char*>(space.data()), space.size()});
    sha1.update(name);
    return name_based_uuid(sha1.digest());
}

Uuid name_based_uuid(const Sha1::Digest& digest)
{
    Uuid uuid;
    // The first 16 of the digest's 20 bytes; the rest are dropped.
    std::copy_n(digest.begin(), uuid.size(), uuid.begin());
    // The low four bits stay: 0xAB becomes 0x5B.
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x50); // version 5
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80); // the variant of RFC 9562
    return uuid;
}

std::array<char, 36> uuid_text(const Uuid& uuid)
{
    // The two hex digits of each byte, and where each byte's digits stand
    // in 8-4-4-4-12.
    static constexpr auto digit_pairs = [] {
        constexpr std::string_view digits = "0123456789abcdef";
        std::array<std::array<char, 2>, 256> pairs{};
        for (std::size_t byte = 0; byte < 256; ++byte)
            pairs[byte] = {digits[byte >> 4], digits[byte & 0x0F]};
        return pairs;
    }();
    static constexpr std::array<std::size_t, 16> places
        = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    std::array<char, 36> text;
    // The places skipped below: byte 3 ends at 7 and byte 4 starts at 9. Sixteen pairs and four
    // dashes fill the 36 characters, with no terminating zero.
    text[8] = text[13] = text[18] = text[23] = '-';
    for (std::size_t i = 0; i < uuid.size(); ++i)
        std::memcpy(text.data() + places[i], digit_pairs[uuid[i]].data(), 2);
    return text;
}

} // namespace vcardroll
