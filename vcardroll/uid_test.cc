#include "uid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vcardroll {
namespace {

std::string text_of(const Uuid& uuid)
{
    std::array<char, 36> text = uuid_text(uuid);
    return {text.data(), text.size()};
}

// Every byte's two hex digits, at each place of the 8-4-4-4-12 text.
TEST(UuidText, WritesEveryByteInLowerCaseHex)
{
    for (int byte = 0; byte < 256; ++byte) {
        Uuid uuid{};
        uuid.fill(static_cast<unsigned char>(byte));
        uuid[byte % 16] = static_cast<unsigned char>(255 - byte);
        std::string expected;
        for (std::size_t i = 0; i < uuid.size(); ++i) {
            expected += "0123456789abcdef"[uuid[i] >> 4];
            expected += "0123456789abcdef"[uuid[i] & 0x0F];
            if (i == 3 || i == 5 || i == 7 || i == 9)
                expected += '-';
        }
        EXPECT_EQ(text_of(uuid), expected) << byte;
    }
}

// RFC 9562's example of a version-5 UUID: www.example.com in the DNS
// namespace.
TEST(NameBasedUuid, IsTheRfcExample)
{
    constexpr Uuid dns
        = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    EXPECT_EQ(text_of(name_based_uuid(dns, "www.example.com")), "2ed6657d-e927-568b-95e1-2665a8aea6a2");
}

// The same bytes give the same UUID; every byte of a name counts, a NUL
// too. The value is Python's uuid.uuid5 of "1" in vcardroll's namespace.
TEST(NameBasedUuid, DependsOnEveryByteOfTheName)
{
    using namespace std::string_literals;
    EXPECT_EQ(name_based_uuid(uid_namespace, "D,\"1\""), name_based_uuid(uid_namespace, "D,\"1\""));
    EXPECT_NE(name_based_uuid(uid_namespace, "a\0b"s), name_based_uuid(uid_namespace, "a\0c"s));
    EXPECT_EQ(text_of(name_based_uuid(uid_namespace, "1")), "bcf33f3c-1ca2-5004-bfdb-d908adc1593f");
}

// The k-th card of a source that repeats takes the source, a line feed and
// k; however many there are, each card's UID is its own. Sources of every
// length take the same rule, those made alone as those made in lanes.
TEST(RunUids, TellNamesakesApartByTheirOrder)
{
    const std::string long_source(2000, 'x');
    for (const std::string& source : {std::string("Anna"), long_source}) {
        RunUids uids;
        uids.add("Bernd");
        for (int i = 0; i < 20000; ++i)
            uids.add(source);
        uids.finish();
        ASSERT_EQ(uids.size(), 20001U);
        EXPECT_EQ(uids[0], name_based_uuid(uid_namespace, "Bernd"));
        EXPECT_EQ(uids[1], name_based_uuid(uid_namespace, source));
        EXPECT_EQ(uids[2], name_based_uuid(uid_namespace, source + "\n2"));
        EXPECT_EQ(uids[20000], name_based_uuid(uid_namespace, source + "\n20000"));
        std::set<Uuid> distinct;
        for (std::size_t card = 0; card < uids.size(); ++card)
            distinct.insert(uids[card]);
        EXPECT_EQ(distinct.size(), uids.size());
    }
}

} // namespace
} // namespace vcardroll
