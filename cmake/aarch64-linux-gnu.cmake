# Cross-builds the programs for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu, linked statically so that qemu-aarch64-static runs
# them without an ARM system around them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# GoogleTest, built for the tests, is a C and C++ project.
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# The tests run the programs under qemu's user-mode emulation.
find_program(CDF_QEMU NAMES qemu-aarch64-static qemu-aarch64)
if(CDF_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CDF_QEMU})
endif()
