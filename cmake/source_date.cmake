# The time of the last commit stands for the time of the build wherever a
# time is written (the man pages' dates, the changelog, the packages' files),
# so that two builds of one commit give the same bytes. SOURCE_DATE_EPOCH
# given from outside wins; without git and without it, the time is 0.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CDF_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE CDF_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR CDF_SOURCE_DATE_EPOCH STREQUAL "")
    set(CDF_SOURCE_DATE_EPOCH 0)
  endif()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${CDF_SOURCE_DATE_EPOCH})
string(TIMESTAMP CDF_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP CDF_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
