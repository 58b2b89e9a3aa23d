#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcardroll {

// A temporary file that what a run works out ahead of its cards goes to
// once it is more than memory should hold; made at the first write. Throws
// Failure when the file can't be made, written or read.
class Spill {
public:
    Spill() = default;
    ~Spill();
    Spill(const Spill&) = delete;
    Spill& operator=(const Spill&) = delete;

    // Whether anything was written.
    bool used() const { return fd_ >= 0; }
    // Writes at the end of what was written.
    void append(const void* data, std::size_t size);
    // Writes at `offset`; bytes passed over read as zeros.
    void write_at(std::int64_t offset, const void* data, std::size_t size);
    // Reads from the start again.
    void rewind();
    // Reads up to `size` bytes from where reading stands; gives how many,
    // 0 at the end.
    std::size_t read(void* data, std::size_t size);
    // Reads up to `size` bytes at `offset`, as read() does.
    std::size_t read_at(std::int64_t offset, void* data, std::size_t size);

private:
    void make();
    void seek_to(std::int64_t offset);

    int fd_ = -1;
};

// Records of a trivially copyable type, added in order and taken back in
// that order: up to `held` of them in memory, the rest in a Spill, so that
// memory stays the same however many there are.
template <class T> class SpilledQueue {
public:
    explicit SpilledQueue(std::size_t held) : capacity_(held) { held_.reserve(capacity_); }

    void add(const T& record)
    {
        if (held_.size() == capacity_) {
            spill_.append(held_.data(), held_.size() * sizeof(T));
            held_.clear();
        }
        held_.push_back(record);
        ++size_;
    }
    // How many were added.
    std::int64_t size() const { return size_; }
    // Ends the adding, or a taking: next() gives them again from the first.
    void rewind()
    {
        taken_ = 0;
        if (!spill_.used())
            return;
        if (!held_.empty() && !in_spill_)
            spill_.append(held_.data(), held_.size() * sizeof(T));
        held_.clear();
        in_spill_ = true;
        spill_.rewind();
    }
    // The next record into `record`, or false after the last.
    bool next(T& record)
    {
        if (taken_ == held_.size() && in_spill_) {
            held_.resize(capacity_);
            std::size_t got = spill_.read(held_.data(), capacity_ * sizeof(T));
            assert(got % sizeof(T) == 0);
            held_.resize(got / sizeof(T));
            taken_ = 0;
        }
        if (taken_ == held_.size())
            return false;
        record = held_[taken_++];
        return true;
    }

private:
    std::size_t capacity_;
    // While adding, the records not yet in the spill; while taking, the
    // ones read from it (or all, where there is no spill), of which
    // `taken_` are taken.
    std::vector<T> held_;
    std::size_t taken_ = 0;
    std::int64_t size_ = 0;
    // Whether all records are in the spill, which the taking reads.
    bool in_spill_ = false;
    Spill spill_;
};

} // namespace vcardroll
