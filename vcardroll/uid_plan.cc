#include "uid_plan.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string>

#include "format.h"

namespace vcardroll {

namespace {

// How many UIDs are kept in memory before they go to a temporary file, and
// how many different ones the repeats are found among at once.
constexpr std::size_t uids_held = 16384;
// How many repeats are kept in memory before they go to a temporary file.
constexpr std::size_t repeats_held = 4096;
constexpr std::size_t flag_block_size = 65536;
// The parts that UIDs too many to find the repeats among at once are split
// into, by a hex digit of theirs: at each level of splitting the next of
// the first twelve, which are random, as RFC 9562 makes a name-based UUID.
// Twelve levels would take more UIDs than any file holds.
constexpr std::size_t split_parts = 16;

int hex_digit(const Uuid& uuid, int level)
{
    auto byte = uuid[static_cast<std::size_t>(level / 2)];
    return level % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

} // namespace

// A set of UUIDs in open addressing, hashed by their last eight bytes,
// which no split takes, in as many slots as the UIDs it is made for need.
// The all-zero UUID, which no name-based UUID is, marks a free slot.
class UidPlan::UuidSet {
public:
    UuidSet() : slots_(2 * uids_held) { }

    // Empties the set, to hold up to `count` UIDs.
    void reset(std::int64_t count)
    {
        assert(count >= 0 && static_cast<std::size_t>(count) <= uids_held);
        for (slot_bits_ = 4; (std::size_t{1} << slot_bits_) < 2 * static_cast<std::size_t>(count);)
            ++slot_bits_;
        std::fill_n(slots_.begin(), std::size_t{1} << slot_bits_, Key{});
    }
    // Adds `uuid`, which must not be the zero one; false when it is there.
    bool insert(const Uuid& uuid)
    {
        Key key;
        std::memcpy(&key, uuid.data(), sizeof key);
        assert(key.first != 0 || key.last != 0);
        std::size_t mask = (std::size_t{1} << slot_bits_) - 1;
        for (std::size_t slot = (key.last * 0x9E3779B97F4A7C15U) >> (64 - slot_bits_);;
             slot = (slot + 1) & mask) {
            Key& held = slots_[slot];
            if (held.first == key.first && held.last == key.last)
                return false;
            if (held.first == 0 && held.last == 0) {
                held = key;
                return true;
            }
        }
    }

private:
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
    };
    static_assert(sizeof(Key) == sizeof(Uuid));

    std::vector<Key> slots_;
    // The slots in use: 2 to this power.
    int slot_bits_ = 4;
};

UidPlan::UidPlan() : uuids_(uids_held), seen_(std::make_unique<UuidSet>())
{
    for (auto& part : given_)
        part = std::make_unique<SpilledQueue<Given>>(uids_held / split_parts);
}

UidPlan::~UidPlan() = default;

void UidPlan::add(std::string_view name, std::int64_t line, bool gets_card)
{
    std::string& message = messages_[waiting_count_];
    message.assign(reinterpret_cast<const char*>(uid_namespace.data()), uid_namespace.size());
    message.append(name);
    append_sha1_padding(message);
    waiting_[waiting_count_++] = {line, gets_card};
    if (waiting_count_ == most_waiting)
        make_waiting();
}

void UidPlan::make_waiting()
{
    // The waiting in the order of their sizes, found a size at a time, as
    // there are few: eight of them fill the lanes of each turn.
    std::array<std::size_t, most_waiting> order;
    std::size_t placed = 0;
    for (std::size_t size = 0; placed < waiting_count_;) {
        std::size_t next = std::string::npos;
        for (std::size_t i = 0; i < waiting_count_; ++i) {
            std::size_t each = messages_[i].size();
            if (each == size)
                order[placed++] = i;
            else if (each > size)
                next = std::min(next, each);
        }
        size = next;
    }
    std::array<Sha1::Digest, most_waiting> digests;
    for (std::size_t first = 0; first < waiting_count_; first += sha1_lanes) {
        std::array<std::string_view, sha1_lanes> lanes{};
        std::array<Sha1::Digest, sha1_lanes> lane_digests;
        std::size_t count = std::min(sha1_lanes, waiting_count_ - first);
        for (std::size_t lane = 0; lane < count; ++lane)
            lanes[lane] = messages_[order[first + lane]];
        sha1_of_each(lanes, lane_digests);
        for (std::size_t lane = 0; lane < count; ++lane)
            digests[order[first + lane]] = lane_digests[lane];
    }
    for (std::size_t i = 0; i < waiting_count_; ++i) {
        Uuid uuid = name_based_uuid(digests[i]);
        uuids_.add(uuid);
        if (waiting_[i].gets_card)
            given_[static_cast<std::size_t>(hex_digit(uuid, 0))]->add({uuid, waiting_[i].line});
    }
    waiting_count_ = 0;
}

void UidPlan::plan()
{
    make_waiting();
    for (auto& part : given_)
        find_repeats(*part, 1);
    // The parts give their repeats out of the order of their lines.
    std::sort(repeat_lines_.begin(), repeat_lines_.end());
    uuids_.rewind();
}

// Marks every UID of `given`, the UIDs whose first `level` hex digits are
// the same, that an earlier one of them repeats. Equal UIDs are never in
// different parts of a split, so a part's repeats are found in it alone.
void UidPlan::find_repeats(SpilledQueue<Given>& given, int level)
{
    if (static_cast<std::size_t>(given.size()) > uids_held) {
        split(given, level);
        return;
    }
    seen_->reset(given.size());
    given.rewind();
    for (Given each; given.next(each);)
        if (!seen_->insert(each.uuid))
            mark_repeat(each.line);
}

void UidPlan::split(SpilledQueue<Given>& given, int level)
{
    assert(level < 12);
    std::vector<std::unique_ptr<SpilledQueue<Given>>> parts;
    for (std::size_t i = 0; i < split_parts; ++i)
        parts.push_back(std::make_unique<SpilledQueue<Given>>(4096 / sizeof(Given)));
    given.rewind();
    for (Given each; given.next(each);)
        parts[static_cast<std::size_t>(hex_digit(each.uuid, level))]->add(each);
    for (auto& part : parts)
        find_repeats(*part, level + 1);
}

void UidPlan::mark_repeat(std::int64_t line)
{
    if (!repeat_flags_.used() && repeat_lines_.size() < repeats_held) {
        repeat_lines_.push_back(line);
        return;
    }
    for (std::int64_t each : repeat_lines_)
        repeat_flags_.write_at(each, "\1", 1);
    repeat_lines_.clear();
    repeat_flags_.write_at(line, "\1", 1);
}

// Whether the contact of data line `line` repeats a UID; asked for lines
// in ascending order.
bool UidPlan::repeats(std::int64_t line)
{
    if (!repeat_flags_.used()) {
        while (next_repeat_ < repeat_lines_.size() && repeat_lines_[next_repeat_] < line)
            ++next_repeat_;
        return next_repeat_ < repeat_lines_.size() && repeat_lines_[next_repeat_] == line;
    }
    std::int64_t start = line - line % static_cast<std::int64_t>(flag_block_size);
    if (start != flag_block_start_) {
        flag_block_.assign(flag_block_size, 0);
        repeat_flags_.read_at(start, flag_block_.data(), flag_block_size);
        flag_block_start_ = start;
    }
    return flag_block_[static_cast<std::size_t>(line - start)] != 0;
}

Uuid UidPlan::next(std::string_view name, std::int64_t line)
{
    Uuid uuid;
    [[maybe_unused]] bool found = uuids_.next(uuid);
    // The card pass reads the contacts that were added.
    assert(found);
    if (!repeats(line))
        return uuid;
    return name_based_uuid(uid_namespace, std::string(name) + cdf::format("\n%i", line));
}

} // namespace vcardroll
