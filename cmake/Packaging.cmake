# A Debian package of the installation (`cpack -G DEB` in the build folder), for Debian 12 and
# its derivatives. The libraries the program links come from dpkg-shlibdeps; what it loads or
# reads only at run time is named here.

set(CPACK_PACKAGE_NAME marrowby)
set(CPACK_PACKAGE_VENDOR "Tamberwick")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time tracker that reconstructs the working day")
# Debian shows the long description as it stands, line by line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Marrowby records in the background which application is in front, its"
  "window title and, when allowed, the domain of the page in the browser,"
  "and keeps that as activity in a local store."
  "."
  "The work is attributed to clients and projects by rules or by hand, each"
  "day is reviewed on a timeline and marked ready to bill, and the work is"
  "exported as CSV, a timesheet PDF, a copied summary, or all data as JSON."
  "Nothing leaves the computer except what is exported.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Marrowby developers <marrowby@tamberwick.dev>"
    CACHE STRING "The package's maintainer, as Debian's Maintainer field names one")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped, as Debian ships programs; the debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, never linked: the SVG icon engine (our icon and symbol drawings), the
# fonts the timesheet PDF is set in, and the icon theme our symbols fall back to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-liberation2, adwaita-icon-theme")
# Native windows on Wayland desktops, and the browser's domain through the accessibility bus.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, at-spi2-core")

# The package's own change log, which Debian keeps beside the licence: written while CPack
# stages the package, never by a plain `cmake --install`.
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)
set(MARROWBY_METAINFO_FILE ${PROJECT_SOURCE_DIR}/data/dev.tamberwick.marrowby.metainfo.xml)
set(CPACK_MARROWBY_METAINFO_FILE ${MARROWBY_METAINFO_FILE})
set(CPACK_MARROWBY_DOCDIR ${CMAKE_INSTALL_DOCDIR})

include(CPack)
