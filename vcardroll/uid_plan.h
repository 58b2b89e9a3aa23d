#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sha1_lanes.h"
#include "spill.h"
#include "uid.h"

namespace vcardroll {

// The UIDs of a run's cards, made by the whole-input check ahead of the
// cards: a UID that repeats one that an earlier card of the run was given
// is made again from the same name, a line feed and the contact's line
// number, which no line holds. Finding the repeats takes every UID of the
// run; they are kept in temporary files past what memory should hold, so
// memory stays the same however many contacts there are.
class UidPlan {
public:
    UidPlan();
    ~UidPlan();
    UidPlan(const UidPlan&) = delete;
    UidPlan& operator=(const UidPlan&) = delete;

    // The whole-input check: the UID of the next contact, of data line
    // `line`, made of the bytes of `name`. A contact that is passed over,
    // which `gets_card` false says, is given none.
    void add(std::string_view name, std::int64_t line, bool gets_card);
    // After the last add: finds the UIDs that repeat.
    void plan();
    // The card pass, contact by contact as they were added: the UID of the
    // next one, whose `name` and `line` are the same.
    Uuid next(std::string_view name, std::int64_t line);

private:
    struct Given {
        Uuid uuid;
        std::int64_t line;
    };
    // A contact whose UID is still to be made, with a lane of its own.
    struct Waiting {
        std::int64_t line;
        bool gets_card;
    };
    class UuidSet;

    void make_waiting();
    void find_repeats(SpilledQueue<Given>& given, int level);
    void split(SpilledQueue<Given>& given, int level);
    void mark_repeat(std::int64_t line);
    bool repeats(std::int64_t line);

    // The UIDs are made eight at a time, of messages that take as many
    // blocks, so that no lane waits long for the others: out of the names of
    // up to eight times eight waiting, each behind the namespace and padded
    // for SHA-1.
    static constexpr std::size_t most_waiting = 8 * sha1_lanes;
    std::array<std::string, most_waiting> messages_;
    std::array<Waiting, most_waiting> waiting_;
    std::size_t waiting_count_ = 0;
    // Every contact's UID, in order, for the card pass.
    SpilledQueue<Uuid> uuids_;
    // Those of the cards, which the repeats are found among, in parts by
    // their first hex digit.
    std::array<std::unique_ptr<SpilledQueue<Given>>, 16> given_;
    std::unique_ptr<UuidSet> seen_;
    // The lines of the repeats: up to a few in repeat_lines_, ascending
    // once planned; past those, a byte for each line in repeat_flags_, 1 for
    // a repeat, read back a block at a time.
    std::vector<std::int64_t> repeat_lines_;
    std::size_t next_repeat_ = 0;
    Spill repeat_flags_;
    std::vector<char> flag_block_;
    std::int64_t flag_block_start_ = -1;
};

} // namespace vcardroll
