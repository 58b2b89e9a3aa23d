#include "uid.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include <bcrypt.h>
#else
#include <uuid/uuid.h>
#endif

#include "failure.h"

namespace vcardroll {

#ifdef _WIN32
// SHA-1 by the system's CNG; libuuid is not there.
Uuid name_based_uuid(const Uuid& space, std::string_view name)
{
    static constexpr std::string_view no_hash = "vcardroll: SHA-1 is not available\n";
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::array<unsigned char, 20> digest{};
    bool hashed = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0) == 0
        && BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0
        && BCryptHashData(hash, const_cast<unsigned char*>(space.data()), space.size(), 0) == 0
        && BCryptHashData(hash, reinterpret_cast<unsigned char*>(const_cast<char*>(name.data())),
               static_cast<ULONG>(name.size()), 0)
            == 0
        && BCryptFinishHash(hash, digest.data(), digest.size(), 0) == 0;
    if (hash != nullptr)
        BCryptDestroyHash(hash);
    if (algorithm != nullptr)
        BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!hashed)
        throw cdf::Failure{std::string(no_hash)};
    Uuid uuid;
    std::copy_n(digest.begin(), uuid.size(), uuid.begin());
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x50); // version 5
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80); // the variant of RFC 9562
    return uuid;
}
#else
Uuid name_based_uuid(const Uuid& space, std::string_view name)
{
    Uuid uuid;
    uuid_generate_sha1(uuid.data(), space.data(), name.data(), name.size());
    return uuid;
}
#endif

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
