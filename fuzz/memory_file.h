#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

// An anonymous in-memory file holding the fuzz data, with a path that
// open(2) accepts, so the real input code reads it.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("cdf-fuzz", 0))
    {
        for (std::size_t done = 0; fd_ >= 0 && done < size;) {
            ssize_t count = ::write(fd_, data + done, size - done);
            if (count <= 0)
                break;
            done += static_cast<std::size_t>(count);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};
