#include "uid.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "bytes.h"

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
    // The 32 hex digits, then the dashes between them.
    std::array<char, 32> digits;
#ifdef __SSE2__
    // Each byte's two nibbles side by side, each made a digit: '0' on,
    // and 39 more for the letters a to f.
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(uuid.data()));
    __m128i low_nibbles = _mm_set1_epi8(0x0F);
    __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_nibbles);
    __m128i low = _mm_and_si128(bytes, low_nibbles);
    auto as_digits = [](__m128i nibbles) {
        __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(39));
        return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits.data()), as_digits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(digits.data() + 16), as_digits(_mm_unpackhi_epi8(high, low)));
#else
    constexpr std::string_view hex = "0123456789abcdef";
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        digits[2 * i] = hex[uuid[i] >> 4];
        digits[2 * i + 1] = hex[uuid[i] & 0x0F];
    }
#endif
    std::array<char, 36> text;
    std::memcpy(text.data(), digits.data(), 8);
    std::memcpy(text.data() + 9, digits.data() + 8, 4);
    std::memcpy(text.data() + 14, digits.data() + 12, 4);
    std::memcpy(text.data() + 19, digits.data() + 16, 4);
    std::memcpy(text.data() + 24, digits.data() + 20, 12);
    text[8] = text[13] = text[18] = text[23] = '-';
    return text;
}

namespace {

// Where a UUID's slot search starts, of `slot_count` slots: its first eight
// bytes are random, as RFC 9562 makes a name-based UUID.
std::size_t first_slot(const Uuid& uuid, std::size_t slot_count)
{
    std::uint64_t key;
    std::memcpy(&key, uuid.data(), sizeof key);
    return (key * 0x9E3779B97F4A7C15U) >> (64 - std::countr_zero(slot_count));
}

// Whether two UUIDs are the same, compared a word at a time.
bool same(const Uuid& a, const Uuid& b)
{
    std::uint64_t words_a[2];
    std::uint64_t words_b[2];
    std::memcpy(words_a, a.data(), sizeof words_a);
    std::memcpy(words_b, b.data(), sizeof words_b);
    return words_a[0] == words_b[0] && words_a[1] == words_b[1];
}

// What a source is followed by for its k-th card: a line feed and k, in
// `room`.
std::string_view repeat_suffix(std::uint32_t k, std::array<char, 12>& room)
{
    room[0] = '\n';
    char* end = std::to_chars(room.data() + 1, room.data() + room.size(), k).ptr;
    return {room.data(), static_cast<std::size_t>(end - room.data())};
}

} // namespace

void RunUids::Lanes::add(std::size_t card, std::string_view name, std::string_view suffix)
{
    char* message = messages[waiting].data();
    std::memcpy(message, uid_namespace.data(), uid_namespace.size());
    cdf::copy_exactly(message + uid_namespace.size(), name);
    // A view of no bytes may have no address, which memcpy must not get.
    if (!suffix.empty())
        std::memcpy(message + uid_namespace.size() + name.size(), suffix.data(), suffix.size());
    sizes[waiting] = uid_namespace.size() + name.size() + suffix.size();
    cards[waiting++] = card;
}

void RunUids::Lanes::make(Sha1Digests& digests)
{
    Sha1Messages lanes{};
    for (std::size_t lane = 0; lane < waiting; ++lane) {
        write_sha1_padding(messages[lane].data(), sizes[lane]);
        lanes[lane] = {messages[lane].data(), sha1_padded_size(sizes[lane])};
    }
    sha1_of_each(lanes, digests);
}

void RunUids::add(std::string_view source)
{
    // The slots hold a card's number in 32 bits.
    if (size_ == UINT32_MAX - 1)
        throw std::bad_alloc();
    if (size_ % chunk_size == 0)
        chunks_.push_back(std::make_unique<Uuid[]>(chunk_size));
    std::size_t card = size_++;
    if (source.size() <= most_in_lanes) {
        sources_.add(card, source);
        if (sources_.waiting == sha1_lanes)
            make_sources();
        return;
    }
    // Sources of one size take one way, so the first of them is found
    // first, whichever way that is.
    Uuid uuid = name_based_uuid(uid_namespace, source);
    if (std::uint32_t k = count(card, uuid); k > 1) {
        Sha1 sha1;
        sha1.update({reinterpret_cast<const char*>(uid_namespace.data()), uid_namespace.size()});
        sha1.update(source);
        std::array<char, 12> room;
        sha1.update(repeat_suffix(k, room));
        uuid = name_based_uuid(sha1.digest());
    }
    at(card) = uuid;
}

void RunUids::finish()
{
    make_sources();
    make_repeats();
}

void RunUids::make_sources()
{
    Sha1Digests digests;
    std::size_t waiting = sources_.waiting;
    sources_.make(digests);
    sources_.waiting = 0;
    for (std::size_t lane = 0; lane < waiting; ++lane) {
        std::size_t card = sources_.cards[lane];
        Uuid uuid = name_based_uuid(digests[lane]);
        std::uint32_t k = count(card, uuid);
        if (k == 1) {
            at(card) = uuid;
            continue;
        }
        std::array<char, 12> room;
        repeats_.add(card, sources_.name(lane), repeat_suffix(k, room));
        if (repeats_.waiting == sha1_lanes)
            make_repeats();
    }
}

void RunUids::make_repeats()
{
    Sha1Digests digests;
    repeats_.make(digests);
    for (std::size_t lane = 0; lane < repeats_.waiting; ++lane)
        at(repeats_.cards[lane]) = name_based_uuid(digests[lane]);
    repeats_.waiting = 0;
}

std::uint32_t RunUids::count(std::size_t card, const Uuid& uuid)
{
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = first_slot(uuid, slots_.size());
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        std::uint32_t first = slots_[slot] - 1;
        if (!same(at(first), uuid))
            continue;
        std::uint32_t& cards = repeat_counts_[first];
        cards = cards == 0 ? 2 : cards + 1;
        return cards;
    }
    slots_[slot] = static_cast<std::uint32_t>(card + 1);
    // The first card of a source holds its UUID from here on.
    at(card) = uuid;
    if (++distinct_ > slots_.size() / 4 * 3)
        grow_set();
    return 1;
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
