#include "uid.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "format.h"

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
    text[8] = text[13] = text[18] = text[23] = '-';
    for (std::size_t i = 0; i < uuid.size(); ++i)
        std::memcpy(text.data() + places[i], digit_pairs[uuid[i]].data(), 2);
    return text;
}

namespace {

// Where a UUID's slot search starts, of 2^bits slots: its first eight
// bytes are random, as RFC 9562 makes a name-based UUID.
std::size_t first_slot(const Uuid& uuid, std::size_t slot_count)
{
    std::uint64_t key;
    std::memcpy(&key, uuid.data(), sizeof key);
    return (key * 0x9E3779B97F4A7C15U) >> (64 - std::countr_zero(slot_count));
}

} // namespace

void RunUids::add(std::string_view source)
{
    std::string& message = messages_[waiting_];
    message.assign(reinterpret_cast<const char*>(uid_namespace.data()), uid_namespace.size());
    message.append(source);
    append_sha1_padding(message);
    source_sizes_[waiting_] = source.size();
    if (++waiting_ == sha1_lanes)
        make_waiting();
}

void RunUids::finish()
{
    make_waiting();
}

void RunUids::make_waiting()
{
    Sha1Messages lanes{};
    for (std::size_t lane = 0; lane < waiting_; ++lane)
        lanes[lane] = messages_[lane];
    Sha1Digests digests;
    sha1_of_each(lanes, digests);
    for (std::size_t lane = 0; lane < waiting_; ++lane)
        keep(name_based_uuid(digests[lane]),
            std::string_view(messages_[lane]).substr(uid_namespace.size(), source_sizes_[lane]));
    waiting_ = 0;
}

Uuid& RunUids::next_room()
{
    // The slots hold a card's number in 32 bits.
    if (size_ == UINT32_MAX - 1)
        throw std::bad_alloc();
    if (size_ % chunk_size == 0)
        chunks_.push_back(std::make_unique<Uuid[]>(chunk_size));
    Uuid& room = chunks_.back()[size_ % chunk_size];
    ++size_;
    return room;
}

// Keeps the next card's UUID, that of `source` (`base`) where the source
// is new, else that of its repeat.
void RunUids::keep(const Uuid& base, std::string_view source)
{
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = first_slot(base, slots_.size());
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        std::uint32_t first = slots_[slot] - 1;
        if ((*this)[first] != base)
            continue;
        std::uint32_t& cards = repeats_[first];
        cards = cards == 0 ? 2 : cards + 1;
        next_room() = name_based_uuid(uid_namespace, cdf::format("%s\n%i", source, std::int64_t{cards}));
        return;
    }
    slots_[slot] = static_cast<std::uint32_t>(size_ + 1);
    next_room() = base;
    if (++sources_ > slots_.size() / 4 * 3)
        grow_set();
}

void RunUids::grow_set()
{
    std::vector<std::uint32_t> slots(2 * slots_.size());
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t held : slots_) {
        if (held == 0)
            continue;
        std::size_t slot = first_slot((*this)[held - 1], slots.size());
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = held;
    }
    slots_.swap(slots);
}

} // namespace vcardroll
