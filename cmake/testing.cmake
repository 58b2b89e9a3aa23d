# What the tests need, and the tests of one program, which cdf_program()
# registers for each.
find_package(GTest CONFIG)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "GoogleTest was not found; install it (Debian: apt-get install libgtest-dev) "
                      "or configure with -DBUILD_TESTING=OFF to build the programs alone.")
endif()
include(GoogleTest)
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
  message(FATAL_ERROR "Python 3 runs the end-to-end tests and was not found; install it "
                      "(Debian: apt-get install python3) or configure with -DBUILD_TESTING=OFF.")
endif()

# The kernels that this machine can run; the others would run the best one.
set(CDF_KERNELS plain)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND CDF_KERNELS sse2 avx2)
endif()

# The end-to-end table of program NAME, run against the program, and through
# its driver with each kernel, in input blocks that end everywhere in and
# around a record and a 64-byte chunk; and the lint of its man page PAGE.
function(cdf_program_tests name page)
  add_executable(${name}_driver ${PROJECT_SOURCE_DIR}/tests/tool_driver.cc)
  target_link_libraries(${name}_driver PRIVATE ${name}_tool)
  target_compile_definitions(${name}_driver PRIVATE TOOL_HEADER="${name}.h" TOOL_MAIN=${name}_main)

  set(run_cases ${PROJECT_SOURCE_DIR}/tests/cli/run_cases.py)
  set(cases ${PROJECT_SOURCE_DIR}/tests/cli/${name}.cases)
  add_test(NAME cli.${name} COMMAND Python3::Interpreter ${run_cases} $<TARGET_FILE:${name}> ${cases})
  foreach(kernel IN LISTS CDF_KERNELS)
    foreach(block_size 1 2 3 7 63 64 65 1023 1024 1025 65536)
      add_test(NAME cli.${name}.${kernel}.block${block_size}
        COMMAND Python3::Interpreter ${run_cases}
                --wrapper "$<TARGET_FILE:${name}_driver> ${block_size} ${kernel}" ${name} ${cases})
    endforeach()
  endforeach()
  add_test(NAME man.${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/man_lint.sh ${page})
endfunction()
