# What the tests need, and the tests of one program, which cdf_program()
# registers for each. A cross build builds GoogleTest from the sources that
# Debian's googletest package installs, and runs every test under
# CMAKE_CROSSCOMPILING_EMULATOR (wine, qemu), which its toolchain file sets.
if(CMAKE_CROSSCOMPILING)
  set(CDF_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
  if(NOT EXISTS ${CDF_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "A cross build's tests need GoogleTest's sources in ${CDF_GOOGLETEST_SOURCE} "
                        "(Debian: apt-get install googletest), or configure with -DBUILD_TESTING=OFF.")
  endif()
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(FATAL_ERROR "A cross build's tests need an emulator to run them; see its toolchain file, "
                        "or configure with -DBUILD_TESTING=OFF.")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CDF_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its warnings are not ours to fix.
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
else()
  find_package(GTest CONFIG)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "GoogleTest was not found; install it (Debian: apt-get install libgtest-dev) "
                        "or configure with -DBUILD_TESTING=OFF to build the programs alone.")
  endif()
endif()
include(GoogleTest)
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(FATAL_ERROR "Python 3 runs the end-to-end tests and was not found; install it "
                      "(Debian: apt-get install python3) or configure with -DBUILD_TESTING=OFF.")
endif()

# The kernels, by the names in the core's kernel table; the tests of one
# that this build lacks or this machine can't run are skipped. The test
# kernels.tested.TOOL has the tool's driver check that no kernel of its
# build is missing here, so that a table written otherwise can't drop its tests.
file(STRINGS ${PROJECT_SOURCE_DIR}/core/classify.cc CDF_KERNELS REGEX "^    {\"[a-z0-9]+\", ")
list(TRANSFORM CDF_KERNELS REPLACE "^    {\"([a-z0-9]+)\".*" "\\1")
if(NOT "plain" IN_LIST CDF_KERNELS)
  message(FATAL_ERROR "No kernel names were found in the table of core/classify.cc, whose rows must read "
                      "    {\"NAME\", ...: the tests of each kernel would be left out.")
endif()

# How the tests run a program of the build: under the emulator in a cross
# build. Wine gets a prefix of the build's own, made once by the fixture
# test wine.prefix, so that nothing of the user's is touched.
set(CDF_RUNNER ${CMAKE_CROSSCOMPILING_EMULATOR})
set(CDF_WINE_ENVIRONMENT "WINEDEBUG=-all;WINEPREFIX=${PROJECT_BINARY_DIR}/wineprefix")
if(CMAKE_CROSSCOMPILING AND WIN32)
  add_test(NAME wine.prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit)
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine.prefix ENVIRONMENT "${CDF_WINE_ENVIRONMENT}")
endif()

# Sets what a test that runs a program of the build needs.
function(cdf_runs_programs test)
  if(CMAKE_CROSSCOMPILING AND WIN32)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wine.prefix ENVIRONMENT "${CDF_WINE_ENVIRONMENT}")
  endif()
endfunction()

# A GoogleTest program's tests: each on its own natively, the whole program
# as one test under an emulator, which would be slow to ask for the list.
function(cdf_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    cdf_runs_programs(${target})
  else()
    gtest_discover_tests(${target})
  endif()
endfunction()

# The end-to-end table of program NAME, run against the program, and through
# its driver with each kernel, in input blocks that end everywhere in and
# around a record and a 64-byte chunk; and the lint of its man page PAGE.
function(cdf_program_tests name page)
  add_executable(${name}_driver ${PROJECT_SOURCE_DIR}/tests/tool_driver.cc)
  target_link_libraries(${name}_driver PRIVATE ${name}_tool)
  target_compile_definitions(${name}_driver PRIVATE TOOL_HEADER="${name}.h" TOOL_MAIN=${name}_main)
  # Linked as the program is, so that the benchmark's memory figures of the
  # kernels compare.
  cdf_static_runtime(${name}_driver)

  # By its path: an executable target would be run under the emulator.
  set(run_cases ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/cli/run_cases.py)
  # Wine's prefix belongs to whoever made it, so no case runs as another user.
  if(CMAKE_CROSSCOMPILING AND WIN32)
    list(APPEND run_cases --keep-user)
  endif()
  set(cases ${PROJECT_SOURCE_DIR}/tests/cli/${name}.cases)
  # The program's name tells the runner a Windows program by its suffix.
  set(program ${name}${CMAKE_EXECUTABLE_SUFFIX})
  string(JOIN " " runner ${CDF_RUNNER})
  add_test(NAME cli.${name} COMMAND ${run_cases} --wrapper "${runner}" $<TARGET_FILE:${name}> ${cases})
  cdf_runs_programs(cli.${name})
  add_test(NAME kernels.tested.${name} COMMAND ${CDF_RUNNER} $<TARGET_FILE:${name}_driver> --tested ${CDF_KERNELS})
  cdf_runs_programs(kernels.tested.${name})
  foreach(kernel IN LISTS CDF_KERNELS)
    foreach(block_size 1 2 3 7 63 64 65 1023 1024 1025 65536)
      set(test cli.${name}.${kernel}.block${block_size})
      add_test(NAME ${test}
        COMMAND ${run_cases} --requires "${runner} $<TARGET_FILE:${name}_driver> --can-run ${kernel}"
                --wrapper "${runner} $<TARGET_FILE:${name}_driver> ${block_size} ${kernel}" ${program} ${cases})
      set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77)
      cdf_runs_programs(${test})
    endforeach()
  endforeach()
  add_test(NAME man.${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/man_lint.sh ${page})
endfunction()
