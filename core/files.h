#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cdf {

// Writes all `size` bytes, going on after an interruption or a short write;
// gives false when the write fails.
bool write_all(int fd, const char* data, std::size_t size);

#ifdef _WIN32
// The wide form of a name from the command line, which holds what the
// program's ANSI arguments have lost outside the code page; a name that is
// no argument is converted from the ANSI code page.
std::wstring wide_argument(const std::string& name);
#endif

// lseek with 64-bit offsets everywhere; gives -1 when the file can't seek.
std::int64_t seek(int fd, std::int64_t offset, int whence);

// Opens the file `name` for reading, in binary; gives -1 when it can't. On
// Windows a name from the command line is opened by the wide form that the
// command line gives it, so that names outside the ANSI code page open too.
int open_for_reading(const std::string& name);

// Opens a temporary file for reading and writing that is gone once it is
// closed: in the folder TMPDIR names, else /tmp (on Windows TEMP). Gives -1
// when it can't be made.
int open_temporary_file();

// Has `fd` pass its bytes as they are: on Windows the C library would
// otherwise turn line feeds into CR LF, and back, and stop at a Ctrl-Z.
void use_binary_mode(int fd);

// Opens /dev/null (on Windows NUL) on each of the descriptors 0, 1 and 2
// that is closed, in the mode that makes its use fail: standard input for
// writing, standard output and standard error for reading. A write to a
// closed standard output then fails as a write error, and no file that the
// run opens can take the place of a standard stream.
void reserve_standard_streams();

// Whether both descriptors are open on one and the same regular file.
bool same_regular_file(int fd, int other_fd);

} // namespace cdf
