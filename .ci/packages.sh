# Installs the Debian packages that the build and its checks need, where
# they are missing and this shell may install them.
need=()
want() { command -v "$1" >/dev/null || need+=("$2"); }
want cmake cmake
want g++ g++
want python3 python3
want clang++ clang
want clang-tidy clang-tidy
want clang-format clang-format
want groff groff-base
want mandoc mandoc
want x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64
want aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
want qemu-aarch64-static qemu-user-static
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
command -v dpkg-deb >/dev/null || need+=(dpkg)
want dpkg-shlibdeps dpkg-dev
want lintian lintian
want gzip gzip
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
/usr/bin/python3 -c "import vobject" 2>/dev/null || need+=(python3 python3-vobject)
/usr/bin/python3 -c "import radicale" 2>/dev/null || need+=(radicale)
want khard khard
want vdirsyncer vdirsyncer
want setfacl acl
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
  else
    echo "missing: ${need[*]}; install them (Debian: apt-get install ${need[*]})" >&2
    exit 1
  fi
fi
