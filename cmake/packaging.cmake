# What the packages hold beside the programs and man pages, and how CPack
# makes them: a tarball and a .deb on Linux, a zip on Windows.
install(FILES README.md LICENSE NEWS.md DESTINATION ${CDF_DOC_DIR})
install(DIRECTORY examples DESTINATION ${CDF_DOC_DIR})
if(NOT WIN32)
  # Debian's own forms: the licence as a machine-readable copyright file and
  # a compressed changelog.
  install(FILES cmake/copyright DESTINATION ${CDF_DOC_DIR})
  configure_file(cmake/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                     COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/changelog DEPENDS ${PROJECT_BINARY_DIR}/changelog)
  add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CDF_DOC_DIR})
  install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME cdf-tools)
endif()

set(CPACK_PACKAGE_VENDOR "cdf-tools contributors")
set(CPACK_PACKAGE_CONTACT "cdf-tools contributors <cdf-tools@users.noreply.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters of CDF address exports to address, phone and contacts files")
set(CPACK_PACKAGE_DESCRIPTION
    "Three command-line converters for the CDF file, the comma-delimited text
export of an address database: mailroll writes an ADR address list (an SMS
phone list with an e-mail list, or the e-mail distribution list of one
category), dialroll a PHN phone list with cleaned numbers, and cardroll a
PIM contacts file with a card per record. They write the exact bytes of the
DOS tools they replace, with DOS line ends, and read exports of any size.")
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
# cpack runs later, maybe in another shell: the time of the commit goes with it.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_source_date.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "set(ENV{SOURCE_DATE_EPOCH} ${CDF_SOURCE_DATE_EPOCH})\n")
include(CPack)
