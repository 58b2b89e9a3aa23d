#pragma once

#include <string>

namespace cdf {

// The file that -o names, replaced whole or not at all: the output goes to
// a new file in the same folder, which takes the file's name when the run
// succeeds and is removed when it doesn't, so that a failed run leaves the
// file as it was, or absent. A symbolic link is followed to the file it
// names; the new file takes that file's owner and group where the system
// allows, its permission bits but setuid, setgid and sticky, and its access
// control list, and a new one gets 0666 less the umask. A hard-linked file
// is replaced by a new one: its other names keep the old content. A file
// that is no regular file, such as a device, can't be replaced and is
// written as it is, and so is a descriptor that the caller opened, named
// /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N (on Windows, a
// device such as NUL or CON).
class ReplacedFile {
public:
    // Makes the new file; throws Failure when it can't.
    explicit ReplacedFile(const std::string& name);
    // Removes the new file unless it has replaced the old one.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // The descriptor to write to, which the writer closes.
    int fd() const { return fd_; }
    // Whether `fd` is open on the file to be replaced.
    bool replaces_file_of(int fd) const;
    // Writes the new file's bytes through to the disk, before its
    // descriptor is closed; throws Failure.
    void sync() const;
    // Gives the new file, whose descriptor is closed, the old one's name;
    // throws Failure.
    void replace();

private:
    std::string name_;
    // The file replaced, symbolic links followed, and the new one beside
    // it; the new one is empty for a file written as it is.
#ifdef _WIN32
    std::wstring target_;
    std::wstring temporary_;
#else
    std::string target_;
    std::string temporary_;
#endif
    int fd_ = -1;
    bool replaced_ = false;
};

} // namespace cdf
