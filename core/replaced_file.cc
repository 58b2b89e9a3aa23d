#include "replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "failure.h"
#include "files.h"
#include "format.h"
#include "signal_cleanup.h"

namespace cdf {

namespace {

Failure not_opened(const std::string& name, int error)
{
    return Failure{format("\n\aError opening output file \"%s\"!\nAbnormal program termination.\n\n", name),
        Fault::open_output, name, error};
}

Failure not_written(const std::string& name, int error)
{
    return Failure{format("\n\aError writing output file \"%s\"!\nAbnormal program termination.\n\n", name),
        Fault::write_output, name, error};
}

} // namespace

#ifdef _WIN32

namespace {

// Whether a path names one of the devices that every folder holds, such as
// NUL or COM1, in any case and with any extension.
bool is_device_name(std::wstring_view path)
{
    std::size_t slash = path.find_last_of(L"/\\:");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find(L'.'));
    while (name.ends_with(L' '))
        name.remove_suffix(1);
    std::wstring upper(name);
    for (wchar_t& c : upper)
        c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    if (upper == L"NUL" || upper == L"CON" || upper == L"AUX" || upper == L"PRN")
        return true;
    return upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")) && upper[3] >= L'1'
        && upper[3] <= L'9';
}

} // namespace

ReplacedFile::ReplacedFile(const std::string& name) : name_(name), target_(wide_argument(name))
{
    // A device can't be replaced; it is written as it is.
    if (is_device_name(target_)) {
        fd_ = _wopen(target_.c_str(), _O_WRONLY | _O_BINARY);
        if (fd_ < 0)
            throw not_opened(name_, errno);
        return;
    }
    // A name taken already is tried again with the next number.
    SignalsHeld held;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        std::wstring temporary = target_ + L"." + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(attempt) + L".tmp";
        fd_ = _wopen(temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd_ < 0 && errno != EEXIST)
            throw not_opened(name_, errno);
        if (fd_ >= 0) {
            temporary_ = temporary;
            remove_on_signal(temporary_, fd_);
        }
    }
    if (fd_ < 0)
        throw not_opened(name_, EEXIST);
}

ReplacedFile::~ReplacedFile()
{
    if (!replaced_ && !temporary_.empty())
        _wunlink(temporary_.c_str());
    forget_on_signal(temporary_);
}

bool ReplacedFile::replaces_file_of(int fd) const
{
    int old = _wopen(target_.c_str(), _O_RDONLY | _O_BINARY);
    bool same = old >= 0 && same_regular_file(old, fd);
    if (old >= 0)
        _close(old);
    return same;
}

void ReplacedFile::sync() const
{
    if (!temporary_.empty() && _commit(fd_) != 0)
        throw not_written(name_, errno);
}

void ReplacedFile::replace()
{
    if (!temporary_.empty()
        && !MoveFileExW(
            temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw not_written(name_, EACCES);
    replaced_ = true;
    forget_on_signal(temporary_);
}

#else

namespace {

// The descriptor that a name such as /dev/stdout or /dev/fd/N stands for,
// or -1 for a name of a file.
int descriptor_named(const std::string& name)
{
    if (name == "/dev/stdout" || name == "/dev/stderr")
        return name == "/dev/stdout" ? 1 : 2;
    for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!name.starts_with(folder) || name.size() == folder.size())
            continue;
        std::string_view number = std::string_view(name).substr(folder.size());
        if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string_view::npos)
            return -1;
        return std::stoi(std::string(number));
    }
    return -1;
}

// EPERM where the new file could not take the name of the file `old` in
// `folder` at the run's end, so that the run fails before its work: in a
// sticky folder such as /tmp, another user's file can be renamed over only
// by the folder's owner or root. Else 0.
int rename_refusal(const std::string& folder, const struct stat& old)
{
    struct stat place;
    uid_t user = ::geteuid();
    bool sticky
        = ::stat(folder.empty() ? "." : folder.c_str(), &place) == 0 && (place.st_mode & S_ISVTX) != 0;
    return sticky && user != 0 && old.st_uid != user && place.st_uid != user ? EPERM : 0;
}

// Whether fchmod() failed only because the file system keeps no modes, as
// FAT doesn't.
bool keeps_no_modes(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// Gives the new file the access control list of the file `old_name`, where
// it has one; gives the errno of a failure, or 0. Without it, the group's
// bits, which hold the list's mask, would grant the file's group what the
// list may deny it.
int copy_access_list(int fd, const std::string& old_name)
{
#ifdef __linux__
    static constexpr const char* access_list = "system.posix_acl_access";
    ssize_t size = ::getxattr(old_name.c_str(), access_list, nullptr, 0);
    std::string list(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (size > 0)
        size = ::getxattr(old_name.c_str(), access_list, list.data(), list.size());
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    if (::fsetxattr(fd, access_list, list.data(), static_cast<std::size_t>(size), 0) != 0)
        return errno;
#else
    static_cast<void>(fd);
    static_cast<void>(old_name);
#endif
    return 0;
}

// Gives the new file the old one's owner and group where the system allows
// it, as a shell's > keeps them; its permission bits, but neither setuid
// nor setgid nor sticky, which belong to the old owner's file; and its
// access control list, where it has one. Gives the errno of a failure, or
// 0.
int take_metadata(int fd, const std::string& old_name, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither kept: the new file is the runner's, as a file it makes.
    }
    if (::fchmod(fd, old.st_mode & 0777) != 0 && !keeps_no_modes(errno))
        return errno;
    return copy_access_list(fd, old_name);
}

// Gives a new file 0666 less the umask, as a shell's > does; gives the
// errno of a failure, or 0.
int take_umask(int fd)
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) != 0 && !keeps_no_modes(errno) ? errno : 0;
}

} // namespace

ReplacedFile::ReplacedFile(const std::string& name) : name_(name), target_(name)
{
    // A descriptor that the caller opened, such as standard output opened
    // with >> by a shell, is written as it stands, never replaced: a copy
    // of it, which shares its place in the file and its O_APPEND.
    if (int descriptor = descriptor_named(name); descriptor >= 0) {
        fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0)
            throw not_opened(name_, errno);
        return;
    }
    // The file a chain of symbolic links ends at, which may not be there.
    struct stat status;
    int links = 0;
    for (; ::lstat(target_.c_str(), &status) == 0 && S_ISLNK(status.st_mode); ++links) {
        std::string link(static_cast<std::size_t>(status.st_size) + 1, '\0');
        ssize_t size = links < 40 ? ::readlink(target_.c_str(), link.data(), link.size()) : -1;
        if (size < 0 || static_cast<std::size_t>(size) >= link.size())
            throw not_opened(name_, size < 0 && links < 40 ? errno : ELOOP);
        link.resize(static_cast<std::size_t>(size));
        std::size_t slash = target_.rfind('/');
        target_ = link.starts_with('/') || slash == std::string::npos ? link
                                                                      : target_.substr(0, slash + 1) + link;
    }
    bool exists = ::stat(target_.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw not_opened(name_, errno);
        return;
    }
    std::size_t slash = target_.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    if (int error = exists ? rename_refusal(folder, status) : 0; error != 0)
        throw not_opened(name_, error);
    // The new file's name fits where FILE's does, however long that is.
    std::string base = target_.substr(slash + 1);
    temporary_ = folder + "." + base.substr(0, NAME_MAX - std::strlen("..XXXXXX")) + ".XXXXXX";
    SignalsHeld held;
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int error = errno;
        temporary_.clear();
        throw not_opened(name_, error);
    }
    remove_on_signal(temporary_, fd_);
    if (int error = exists ? take_metadata(fd_, target_, status) : take_umask(fd_); error != 0) {
        ::close(fd_);
        ::unlink(temporary_.c_str());
        forget_on_signal(temporary_);
        throw not_opened(name_, error);
    }
}

ReplacedFile::~ReplacedFile()
{
    if (!replaced_ && !temporary_.empty())
        ::unlink(temporary_.c_str());
    forget_on_signal(temporary_);
}

bool ReplacedFile::replaces_file_of(int fd) const
{
    struct stat old;
    struct stat other;
    // Device and inode together identify a file, so another path or a hard link to it matches too.
    return ::stat(target_.c_str(), &old) == 0 && ::fstat(fd, &other) == 0 && S_ISREG(old.st_mode)
        && old.st_dev == other.st_dev && old.st_ino == other.st_ino;
}

void ReplacedFile::sync() const
{
    if (!temporary_.empty() && ::fsync(fd_) != 0)
        throw not_written(name_, errno);
}

void ReplacedFile::replace()
{
    if (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw not_written(name_, errno);
    replaced_ = true;
    forget_on_signal(temporary_);
}

#endif

} // namespace cdf
