# Run by cpack once it has made the packages: the members of a .deb are
# written again in GNU ar's deterministic form (mode 644, owner 0, time 0),
# which cpack's own would take from the umask of the shell that ran it, so
# that two builds give the same bytes.
find_program(CDF_AR NAMES ar REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members_dir ${package}.members)
  file(REMOVE_RECURSE ${members_dir})
  file(MAKE_DIRECTORY ${members_dir})
  execute_process(COMMAND ${CDF_AR} t ${package} OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" members "${members}")
  execute_process(COMMAND ${CDF_AR} x ${package} WORKING_DIRECTORY ${members_dir} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${package})
  # In the order they stood, debian-binary first; no symbol table.
  execute_process(COMMAND ${CDF_AR} rcSD ${package} ${members} WORKING_DIRECTORY ${members_dir}
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${members_dir})
endforeach()
