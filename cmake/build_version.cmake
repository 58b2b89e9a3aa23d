# The build's version: the release that project(VERSION) names, for the
# commit that set it and for a tree without git history (a `git archive`
# tarball); for a later commit, the release followed by +git, the number of
# commits since that one, and the commit's hash: 2.1.0+git12.43f4f9d. So a
# later build of main always sorts above an earlier one and the release, in
# apt and dpkg, and below the next release; no tag is needed.
#
# Included by the build, which gets CDF_BUILD_VERSION; run as a script,
# cmake -DSOURCE=DIR -P cmake/build_version.cmake, it prints the version of
# the commit that DIR has checked out, for the test of the rule.

function(cdf_build_version source release result)
  set(${result} ${release} PARENT_SCOPE)
  # Only the source's own history counts, not that of a repository that a
  # tarball was unpacked in.
  execute_process(COMMAND git rev-parse --show-toplevel WORKING_DIRECTORY ${source}
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  file(REAL_PATH "${source}" source_path)
  if(failed OR top STREQUAL "")
    return()
  endif()
  file(REAL_PATH "${top}" top_path)
  if(NOT top_path STREQUAL source_path)
    return()
  endif()
  # The last commit that changed how often CMakeLists.txt names this release
  # in project(): the one that set it.
  execute_process(COMMAND git log -1 --format=%H "-Sproject(cdf-tools VERSION ${release}" -- CMakeLists.txt
                  WORKING_DIRECTORY ${source} OUTPUT_VARIABLE release_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT release_commit MATCHES "^[0-9a-f]+$")
    return()
  endif()
  execute_process(COMMAND git rev-list --count ${release_commit}..HEAD WORKING_DIRECTORY ${source}
                  OUTPUT_VARIABLE since OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  execute_process(COMMAND git rev-parse --short=7 HEAD WORKING_DIRECTORY ${source}
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_commit ERROR_QUIET)
  if(failed OR no_commit OR NOT since MATCHES "^[0-9]+$" OR NOT commit MATCHES "^[0-9a-f]+$")
    return()
  endif()
  if(since GREATER 0)
    set(${result} ${release}+git${since}.${commit} PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS ${SOURCE}/CMakeLists.txt project_line REGEX "^project\\(cdf-tools VERSION ")
  string(REGEX MATCH "VERSION ([0-9.]+)" found "${project_line}")
  cdf_build_version(${SOURCE} ${CMAKE_MATCH_1} version)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
else()
  cdf_build_version(${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} CDF_BUILD_VERSION)
  # A commit or a checkout configures again, so that a build never shows an
  # older commit's version.
  execute_process(COMMAND git rev-parse --absolute-git-dir WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE git_folder OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND EXISTS ${git_folder}/logs/HEAD)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_folder}/logs/HEAD)
  endif()
endif()
