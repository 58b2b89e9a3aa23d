# Removes an install into a prefix, exactly: the files and folders that its
# manifest PREFIX/DOC_DIR/install_manifest.txt lists, and nothing else; a
# folder only when it is empty. Whatever was built, packaged or installed
# elsewhere since is left alone.
#   cmake -DCDF_PREFIX=PREFIX -DCDF_DOC_DIR=DOC_DIR -P cmake/uninstall.cmake
# or, for the prefix that the last install from a build went to,
#   cmake --build BUILD --target uninstall
cmake_minimum_required(VERSION 3.25)
if(NOT CDF_PREFIX AND CDF_BUILD_DIR AND EXISTS ${CDF_BUILD_DIR}/installed_prefix.txt)
  file(STRINGS ${CDF_BUILD_DIR}/installed_prefix.txt CDF_PREFIX)
endif()
if(NOT CDF_PREFIX)
  message(FATAL_ERROR "uninstall: no install to remove; give its prefix with -DCDF_PREFIX=PREFIX")
endif()
get_filename_component(prefix ${CDF_PREFIX} ABSOLUTE)
set(manifest ${prefix}/${CDF_DOC_DIR}/install_manifest.txt)
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "uninstall: ${manifest} is missing; nothing was removed")
endif()
file(STRINGS ${manifest} entries)
# Every entry is checked before anything is removed: its path, and its real
# path with every symbolic link on the way resolved, must lie inside the
# prefix.
get_filename_component(real_prefix ${prefix} REALPATH)
foreach(entry IN LISTS entries)
  # A folder is removed where it is, a file or a link through its folder.
  string(REGEX REPLACE "/$" "" path "${entry}")
  if(NOT entry MATCHES "/$")
    get_filename_component(path ${path} DIRECTORY)
  endif()
  get_filename_component(real_path ${path} REALPATH)
  string(FIND "${entry}" "${prefix}/" at)
  string(FIND "${real_path}/" "${real_prefix}/" real_at)
  if(NOT at EQUAL 0 OR NOT real_at EQUAL 0 OR entry MATCHES "(^|/)\\.\\.(/|$)")
    message(FATAL_ERROR "uninstall: ${manifest} lists ${entry}, which is not inside ${prefix}; nothing was removed")
  endif()
endforeach()
foreach(entry IN LISTS entries)
  if(entry MATCHES "/$")
    file(GLOB left LIST_DIRECTORIES true "${entry}*" "${entry}.*")
    if(IS_DIRECTORY ${entry} AND NOT left)
      message(STATUS "Removing: ${entry}")
      file(REMOVE_RECURSE ${entry})
    endif()
  elseif(EXISTS ${entry} OR IS_SYMLINK ${entry})
    message(STATUS "Removing: ${entry}")
    file(REMOVE ${entry})
  endif()
endforeach()
