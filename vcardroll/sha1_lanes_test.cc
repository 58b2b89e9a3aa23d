/*
 * Checks the eight-lane SHA-1 against Sha1 on random messages: each round fills some lanes, pads
 * their messages and runs both ways on the same views.
 */
#include "sha1.h"

#include <gtest/gtest.h>

#include <random>

namespace vcardroll {
namespace {

Sha1::Digest digest_of(std::string_view message)
{
    Sha1 sha1;
    sha1.update(message);
    return sha1.digest();
}

// Messages of every length around the blocks' ends, in lanes of different
// lengths and empty lanes, give Sha1's digests, by each way that the
// machine can run.
TEST(Sha1Lanes, GiveEachLanesDigestAsSha1Does)
{
    int ways_run = 0;
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::array<std::string, sha1_lanes> messages;
        std::array<std::string, sha1_lanes> padded;
        std::array<std::string_view, sha1_lanes> lanes;
        for (std::size_t lane = 0; lane < sha1_lanes; ++lane) {
            if (random() % 5 == 0)
                continue;
            // Rounds 0 to 129 give the filled lanes one size, passing 55 to 56 and 119 to 120,
            // where the padding takes another block; later rounds mix sizes up to 399.
            std::size_t size = round < 130 ? static_cast<std::size_t>(round) : random() % 400;
            for (std::size_t i = 0; i < size; ++i)
                messages[lane].push_back(static_cast<char>(random()));
            padded[lane] = messages[lane];
            // Ten bytes pad to 64, but the padding's whole-block store reaches byte 74, so the
            // string is cut back afterwards.
            padded[lane].resize(sha1_padding_room(size));
            write_sha1_padding(padded[lane].data(), size);
            padded[lane].resize(sha1_padded_size(size));
            ASSERT_EQ(padded[lane].size() % 64, 0U);
            lanes[lane] = padded[lane];
        }
        for (auto way : {sha1_of_each_plainly, sha1_of_each_by_avx2}) {
            Sha1Digests digests;
            if (!way(lanes, digests))
                continue;
            // Counted in round 0 alone, so this is the number of ways run.
            ways_run += round == 0;
            for (std::size_t lane = 0; lane < sha1_lanes; ++lane) {
                // Only skipped lanes are empty here, since a message of no bytes pads to 64.
                if (!lanes[lane].empty()) {
                    EXPECT_EQ(digests[lane], digest_of(messages[lane])) << round << " " << lane;
                }
            }
        }
    }
    EXPECT_GE(ways_run, 1);
}

} // namespace
} // namespace vcardroll
