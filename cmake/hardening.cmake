# The hardening that Debian asks of release builds: checked buffer
# functions, stack protection, a read-only relocation table bound at start,
# and position-independent programs.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
  add_compile_options("$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro,-z,now>")
endif()

# Windows programs carry no link time, so that two builds are the same bytes,
# and no symbols, which nobody there reads.
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(LINKER:--no-insert-timestamp "$<$<CONFIG:Release>:-s>")
endif()
