# Run by CPack while it stages the Debian package (see Packaging.cmake): the package's change
# log, one entry for the package of the project's newest release, dated as that release.
file(READ "${CPACK_MARROWBY_METAINFO_FILE}" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\" date=\"([0-9]+)-([0-9]+)-([0-9]+)\"")
  message(FATAL_ERROR "${CPACK_MARROWBY_METAINFO_FILE} names no dated release")
endif()
set(release ${CMAKE_MATCH_1})
if(NOT release STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "The newest release in ${CPACK_MARROWBY_METAINFO_FILE} is ${release}, "
                      "the project's version ${CPACK_PACKAGE_VERSION}")
endif()
# The release day at noon UTC, in the RFC 5322 form the change log wants (CMake's TIMESTAMP
# cannot read a given date).
execute_process(COMMAND date -u -R -d "${CMAKE_MATCH_2}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4} 12:00"
                OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(folder "$ENV{DESTDIR}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_MARROWBY_DOCDIR}")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${CPACK_TEMPORARY_DIRECTORY}.changelog"
     "marrowby (${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n"
     "\n"
     "  * Marrowby ${release}.\n"
     "\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${stamp}\n")
execute_process(COMMAND gzip -9 -n -c "${CPACK_TEMPORARY_DIRECTORY}.changelog"
                OUTPUT_FILE "${folder}/changelog.Debian.gz" COMMAND_ERROR_IS_FATAL ANY)
