#include "replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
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
    temporary_ = folder + "." + target_.substr(slash + 1) + ".XXXXXX";
    SignalsHeld held;
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        int error = errno;
        temporary_.clear();
        throw not_opened(name_, error);
    }
    remove_on_signal(temporary_, fd_);
    mode_t mode = status.st_mode & 07777;
    if (!exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        int error = errno;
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
