/*
 * Wraps the file calls that differ between Windows and POSIX systems: input opened by name,
 * seeking, a temporary file that vanishes by itself, and a test for two descriptors of one file,
 * with a write that carries on until all is out. Descriptors 0 to 2 are kept for the standard
 * streams: reserve_standard_streams fills closed ones, which works only before other files take
 * those numbers, and the POSIX openers also move their results to 3 or above.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace cdf {

namespace {

std::string temporary_folder()
{
    if (const char* folder = std::getenv("TMPDIR"); folder != nullptr && *folder != '\0')
        return folder;
#ifdef _WIN32
    if (const char* folder = std::getenv("TEMP"); folder != nullptr && *folder != '\0')
        return folder;
#endif
    return "/tmp";
}

#ifndef _WIN32
// `fd` moved to descriptor 3 or above, where no standard stream can be; -1
// stays -1.
int above_standard_streams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    // The duplicate doesn't inherit close-on-exec, so the flag is asked for again. It takes the
    // lowest free number from 3 up.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}
#endif

} // namespace

bool write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // At most 1 GiB a call fits the unsigned count and the signed result; 3 GiB take at least
        // three calls.
        auto count = ::write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 30)));
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is a failure too, or the loop could go on for good.
        if (count <= 0)
            return false;
        data += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

#ifdef _WIN32

void use_binary_mode(int fd)
{
    _setmode(fd, _O_BINARY);
}

void reserve_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1)
            continue;
        // Descriptor 0 can't be read and 1 and 2 can't be written, so using a stream that was
        // closed still fails.
        int null = _open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
        if (null >= 0 && null != fd) {
            _dup2(null, fd);
            _close(null);
        }
    }
}

std::wstring wide_argument(const std::string& name)
{
    // The program's ANSI arguments have lost what lies outside the code
    // page; the wide command line has it, argument for argument.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::wstring found;
    bool argument = false;
    // Equal counts are needed to pair the two lists by position.
    if (wide != nullptr && count == __argc) {
        for (int i = 0; i < count && !argument; ++i) {
            if (name == __argv[i]) {
                found = wide[i];
                argument = true;
            }
        }
    }
    LocalFree(wide);
    if (!argument) {
        // The size includes the closing NUL, which the last resize drops: a.cdf gives 6 and ends
        // as 5 characters. A failed conversion gives 0 and ends as an empty name.
        int size = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, nullptr, 0);
        found.resize(static_cast<std::size_t>(std::max(size, 1)));
        MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, found.data(), size);
        found.resize(found.size() - 1);
    }
    return found;
}

int open_for_reading(const std::string& name)
{
    return _wopen(wide_argument(name).c_str(), _O_RDONLY | _O_BINARY);
}

std::int64_t seek(int fd, std::int64_t offset, int whence)
{
    return _lseeki64(fd, offset, whence);
}

int open_temporary_file()
{
    // The file is deleted when it is closed; a name taken already is tried
    // again with the next number.
    std::string stem = temporary_folder() + "\\cdf" + std::to_string(GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem + std::to_string(attempt) + ".tmp";
        int fd = _open(
            name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        // Any error but a taken name ends the search at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool same_regular_file(int fd, int other_fd)
{
    // Gives false for pipes, consoles and directories, and for a handle that can't be asked; the
    // type is tested before the file calls.
    auto file_id = [](int descriptor, FILE_ID_INFO& id) {
        auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
        FILE_STANDARD_INFO standard;
        return GetFileType(handle) == FILE_TYPE_DISK
            && GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)
            && !standard.Directory && GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
    };
    FILE_ID_INFO a;
    FILE_ID_INFO b;
    if (!file_id(fd, a) || !file_id(other_fd, b) || std::memcmp(&a.FileId, &b.FileId, sizeof a.FileId) != 0)
        return false;
    // Wine gives the handles that a program inherits from Linux no volume
    // serial number.
    return a.VolumeSerialNumber == b.VolumeSerialNumber || a.VolumeSerialNumber == 0
        || b.VolumeSerialNumber == 0;
}

#else

void use_binary_mode(int) { }

void reserve_standard_streams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor, which is fd itself.
        int null = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (null >= 0 && null != fd)
            ::close(null);
    }
}

int open_for_reading(const std::string& name)
{
    return above_standard_streams(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
}

std::int64_t seek(int fd, std::int64_t offset, int whence)
{
    return ::lseek(fd, static_cast<off_t>(offset), whence);
}

int open_temporary_file()
{
    std::string folder = temporary_folder();
#ifdef O_TMPFILE
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // These two errors mean that unnamed files aren't supported here; any other is handed back as
    // -1.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR))
        return above_standard_streams(fd);
#endif
    // Where the file system has no unnamed files: a named one, unlinked at once.
    std::string name = folder + "/cdf-XXXXXX";
    // mkostemp writes the name it chose over the six X's, and unlink needs that name. The open
    // descriptor keeps the file alive until it is closed.
    int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return above_standard_streams(named);
}

bool same_regular_file(int fd, int other_fd)
{
    struct stat a;
    struct stat b;
    // Device and inode together identify a file, so once they agree one S_ISREG test covers both
    // descriptors.
    return ::fstat(fd, &a) == 0 && ::fstat(other_fd, &b) == 0 && S_ISREG(a.st_mode) && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

#endif

} // namespace cdf
