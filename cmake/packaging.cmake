# What an install puts where, and what the packages hold, in four
# components: `tools` (the programs, their man pages, the licence, the news
# and the examples) in every one; `readme`, the README as it stands, in an
# install, the tarball and the zip; `debian`, Debian's own files, in the
# .deb alone; and `manifest`, the record of an install into a prefix that
# the uninstall target reads, in no package.
set(CDF_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The text files with CR LF line ends on Windows, as its editors read them.
set(CDF_TEXT_FILES LICENSE NEWS.md README.md)
if(WIN32)
  foreach(text IN LISTS CDF_TEXT_FILES)
    file(READ ${text} lines)
    string(REPLACE "\n" "\r\n" lines "${lines}")
    file(WRITE ${PROJECT_BINARY_DIR}/crlf/${text} "${lines}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${text})
  endforeach()
  list(TRANSFORM CDF_TEXT_FILES PREPEND ${PROJECT_BINARY_DIR}/crlf/)
endif()
list(GET CDF_TEXT_FILES 0 1 CDF_LICENSE_AND_NEWS)
list(GET CDF_TEXT_FILES 2 CDF_README)
install(FILES ${CDF_LICENSE_AND_NEWS} DESTINATION ${CDF_DOC_DIR} COMPONENT tools)
install(DIRECTORY examples DESTINATION ${CDF_DOC_DIR} COMPONENT tools FILE_PERMISSIONS ${CDF_FILE_PERMISSIONS}
        DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
install(FILES ${CDF_README} DESTINATION ${CDF_DOC_DIR} COMPONENT readme)
if(NOT WIN32)
  # The licence as a machine-readable copyright file, the changelog and the
  # README compressed, as Debian asks, and the lintian override.
  configure_file(cmake/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  configure_file(README.md ${PROJECT_BINARY_DIR}/debian/README.md COPYONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/debian/README.md.gz
                     COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/debian/README.md
                     DEPENDS ${PROJECT_BINARY_DIR}/changelog ${PROJECT_BINARY_DIR}/debian/README.md)
  add_custom_target(debian_files ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/debian/README.md.gz)
  install(FILES cmake/copyright ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/debian/README.md.gz
          DESTINATION ${CDF_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME cdf-tools
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
configure_file(cmake/install_end.cmake.in install_end.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/install_end.cmake COMPONENT manifest)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DCDF_BUILD_DIR=${PROJECT_BINARY_DIR} -DCDF_DOC_DIR=${CDF_DOC_DIR}
          -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the last install from this build put into its prefix")

set(CPACK_PACKAGE_VERSION ${CDF_BUILD_VERSION})
set(CPACK_PACKAGE_VENDOR "cdf-tools contributors")
set(CPACK_PACKAGE_CONTACT "cdf-tools contributors <cdf-tools@users.noreply.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters of CDF address exports to ADR, PHN, PIM and vCard files")
set(CPACK_PACKAGE_DESCRIPTION
    "Four command-line converters for the CDF file, the comma-delimited text
export of an address database: mailroll writes an ADR address list (an SMS
phone list with an e-mail list, or the e-mail distribution list of one
category), dialroll a PHN phone list with cleaned numbers, and cardroll a
PIM contacts file with a card per record, each the exact bytes of the DOS
tool it replaces, with DOS line ends; vcardroll writes vCards for phones,
mail programs and address books. They read exports of any size.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(WIN32)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "TGZ")
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_members.cmake)
# cpack runs later, maybe in another shell: the time of the commit goes with
# it, and each package takes its components.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
configure_file(cmake/cpack_options.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
