#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sha1.h"

namespace vcardroll {

using Uuid = std::array<unsigned char, 16>;

// The namespace of the UIDs that vcardroll makes:
// 185fc70c-13f5-4163-b6c6-1b2d47ff36aa.
inline constexpr Uuid uid_namespace
    = {0x18, 0x5f, 0xc7, 0x0c, 0x13, 0xf5, 0x41, 0x63, 0xb6, 0xc6, 0x1b, 0x2d, 0x47, 0xff, 0x36, 0xaa};

// The name-based UUID (version 5, SHA-1) of `name` in `space`; the same
// bytes give the same UUID on every run and machine.
Uuid name_based_uuid(const Uuid& space, std::string_view name);
// The name-based UUID of the SHA-1 digest of a space and a name, in turn.
Uuid name_based_uuid(const Sha1::Digest& digest);

// The UUID in its text form, in lower case: 8-4-4-4-12 hex digits.
std::array<char, 36> uuid_text(const Uuid& uuid);

// The UIDs of a run's cards, one for each card in turn, made by the first
// reading from each card's source, the text that names its contact. The
// k-th card (k >= 2) whose source is an earlier card's takes the source, a
// line feed and k, which no source holds, so that namesakes are told apart
// by their order. The UUIDs of sources and of repeats are each made eight
// at a time (sha1_of_each), but a long source's alone, so that it is never
// copied. Memory: 16 bytes a card for its UUID, about 8 for the set that
// finds the repeats.
class RunUids {
public:
    RunUids() : slots_(16) { }

    // The source of the next card.
    void add(std::string_view source);
    // Makes the UUIDs still waiting, after the last add().
    void finish();
    // How many cards there are.
    std::size_t size() const { return size_; }
    const Uuid& operator[](std::size_t card) const { return chunks_[card / chunk_size][card % chunk_size]; }

private:
    // The UUIDs are kept in chunks, so that no vector of them all is ever
    // copied or holds twice the room it needs.
    static constexpr std::size_t chunk_size = 4096;
    // A source longer than this is made alone.
    static constexpr std::size_t most_in_lanes = 1024;

    // Messages that wait for a lane, each for its card: the namespace, a
    // name and SHA-1's padding.
    struct Lanes {
        // The most bytes of a message: a source in lanes, a repeat's line
        // feed and count, and the padding.
        static constexpr std::size_t room = sha1_padding_room(uid_namespace.size() + most_in_lanes + 11);
        std::array<std::array<char, room>, sha1_lanes> messages;
        std::array<std::size_t, sha1_lanes> sizes{};
        std::array<std::size_t, sha1_lanes> cards{};
        std::size_t waiting = 0;

        // Adds the message of `name` and `suffix` for card `card`.
        void add(std::size_t card, std::string_view name, std::string_view suffix = {});
        // The name of a message waiting, without the namespace.
        std::string_view name(std::size_t lane) const
        {
            return {messages[lane].data() + uid_namespace.size(), sizes[lane] - uid_namespace.size()};
        }
        // The digests of those waiting, after which none is.
        void make(Sha1Digests& digests);
    };

    Uuid& at(std::size_t card) { return chunks_[card / chunk_size][card % chunk_size]; }
    void make_sources();
    void make_repeats();
    // The repeat count of card `card`'s source, whose UUID is `uuid`: 1
    // where it is new, which the set then holds.
    std::uint32_t count(std::size_t card, const Uuid& uuid);
    void grow_set();

    Lanes sources_;
    Lanes repeats_;
    std::vector<std::unique_ptr<Uuid[]>> chunks_;
    std::size_t size_ = 0;
    // The set of the sources seen, in open addressing by their UUIDs: in
    // each slot 0 for none, or 1 + the card that the source was first
    // given to, whose UUID is that of the source. Its size is a power of
    // two, at most three quarters used.
    std::vector<std::uint32_t> slots_;
    std::size_t distinct_ = 0;
    // For each source that repeats, by its first card: the cards of it so far.
    std::unordered_map<std::uint32_t, std::uint32_t> repeat_counts_;
};

} // namespace vcardroll
