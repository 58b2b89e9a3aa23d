# The time of the last commit stands for the time of the build wherever a
# time is written (the man pages' dates, the changelog, the packages' files),
# so that two builds of one commit give the same bytes. It comes from, in
# this order: SOURCE_DATE_EPOCH given from outside; git, in a clone; the
# file cmake/commit_time.txt, which `git archive` fills in with the time of
# the commit it exports; else time 0.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CDF_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE CDF_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT CDF_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/commit_time.txt CDF_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
    if(NOT CDF_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
      set(CDF_SOURCE_DATE_EPOCH 0)
    endif()
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${CDF_SOURCE_DATE_EPOCH})
string(TIMESTAMP CDF_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP CDF_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
