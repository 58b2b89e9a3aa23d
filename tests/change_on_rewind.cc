// A library for LD_PRELOAD that changes a file as a program rewinds it:
// at the first lseek to the start of a regular file, a data line is
// appended to that file. A program that reads its input twice must find
// the change.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace {

bool changed = false;

void change_file_of(int fd)
{
    struct stat status;
    if (changed || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    changed = true;
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    char path[4096];
    ssize_t size = ::readlink(link.c_str(), path, sizeof path - 1);
    if (size <= 0)
        return;
    path[size] = '\0';
    int appended = ::open(path, O_WRONLY | O_APPEND);
    if (appended < 0)
        return;
    static constexpr char line[] = "D,\"9\",\"Changed\",\"\"\r\n";
    // A failed write leaves the file as it was, which the test then finds.
    if (::write(appended, line, sizeof line - 1) < 0)
        changed = false;
    ::close(appended);
}

template <class Seek> Seek next(const char* name)
{
    return reinterpret_cast<Seek>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" off_t lseek(int fd, off_t offset, int whence)
{
    if (offset == 0 && whence == SEEK_SET)
        change_file_of(fd);
    static auto real = next<off_t (*)(int, off_t, int)>("lseek");
    return real(fd, offset, whence);
}

extern "C" off64_t lseek64(int fd, off64_t offset, int whence)
{
    if (offset == 0 && whence == SEEK_SET)
        change_file_of(fd);
    static auto real = next<off64_t (*)(int, off64_t, int)>("lseek64");
    return real(fd, offset, whence);
}
