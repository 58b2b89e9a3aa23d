#include "uid.h"

#include <algorithm>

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
    std::copy_n(digest.begin(), uuid.size(), uuid.begin());
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x50); // version 5
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80); // the variant of RFC 9562
    return uuid;
}

std::array<char, 36> uuid_text(const Uuid& uuid)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::array<char, 36> text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = digits[uuid[i] >> 4];
        text[at++] = digits[uuid[i] & 0x0F];
    }
    return text;
}

} // namespace vcardroll
