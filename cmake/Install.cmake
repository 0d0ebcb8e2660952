# What `cmake --install` puts where a Linux desktop looks for an application: the program, its
# desktop entry, icons, catalogue entry and manual page, the GNOME Shell extension on request,
# and the licence once the project has one. Paths follow GNUInstallDirs, so a packager's
# prefix, DESTDIR and directory variables are honoured.

# Debian and most distributions name the documentation folder after the package, in lower case.
include(GNUInstallDirs)
if(CMAKE_INSTALL_DOCDIR STREQUAL "${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME}")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/marrowby")
endif()

set(marrowby_app_id dev.tamberwick.marrowby)
set(marrowby_icon_svg ${PROJECT_SOURCE_DIR}/data/icons/${marrowby_app_id}.svg)

install(TARGETS marrowby RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry gives our own windows our identity (StartupWMClass) and our icon.
install(FILES data/${marrowby_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${marrowby_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon as drawn, and rendered at the sizes panels, docks and window decorations ask the
# icon theme for (rendered rather than scaled by each desktop, which blurs the small ones).
install(FILES ${marrowby_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the application icon's PNG sizes: "
                      "apt-get install librsvg2-bin (or run scripts/install-deps.sh)")
endif()
set(marrowby_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${marrowby_app_id}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${marrowby_icon_svg}
    DEPENDS ${marrowby_icon_svg}
    VERBATIM)
  list(APPEND marrowby_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, compressed as man and Debian expect (-n: no name or time in the archive, so
# the same page gives the same file).
set(marrowby_man_page ${CMAKE_BINARY_DIR}/man/marrowby.1.gz)
add_custom_command(
  OUTPUT ${marrowby_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/marrowby.1 > ${marrowby_man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/marrowby.1)
install(FILES ${marrowby_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(marrowby_install_data ALL DEPENDS ${marrowby_icon_pngs} ${marrowby_man_page})

# The GNOME Shell extension for every user of the system, for a package that ships it. Users
# turn it on in Extensions; "Install Extension" in the app still installs a copy of their own.
# Its own component, so `cmake --install <build> --component gnome-shell-extension` installs it
# even when the option is off.
option(MARROWBY_INSTALL_GNOME_SHELL_EXTENSION
       "Install the GNOME Shell extension into the system's extensions folder" OFF)
set(marrowby_gnome_shell_default 45)
find_program(GNOME_SHELL_PROGRAM gnome-shell)
if(GNOME_SHELL_PROGRAM)
  execute_process(COMMAND ${GNOME_SHELL_PROGRAM} --version OUTPUT_VARIABLE shell_version_text
                  ERROR_QUIET TIMEOUT 10)
  if(shell_version_text MATCHES "GNOME Shell ([0-9]+)")
    set(marrowby_gnome_shell_default ${CMAKE_MATCH_1})
  endif()
endif()
set(MARROWBY_GNOME_SHELL_VERSION ${marrowby_gnome_shell_default} CACHE STRING
    "Major version of the GNOME Shell the installed extension is for (43 and 44 load scripts, 45 and later modules)")
if(MARROWBY_GNOME_SHELL_VERSION MATCHES "^4[34]$")
  set(marrowby_extension_copy ${PROJECT_SOURCE_DIR}/data/gnome-shell/marrowby@tamberwick.dev)
else()
  set(marrowby_extension_copy ${PROJECT_SOURCE_DIR}/data/gnome-shell/45/marrowby@tamberwick.dev)
endif()
set(marrowby_extension_scope EXCLUDE_FROM_ALL)
if(MARROWBY_INSTALL_GNOME_SHELL_EXTENSION)
  set(marrowby_extension_scope)
endif()
install(DIRECTORY ${marrowby_extension_copy}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions
        COMPONENT gnome-shell-extension ${marrowby_extension_scope})

# The licence, under the name Debian's policy gives it, once the project has one.
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
else()
  message(STATUS "No LICENSE file: the installation carries no licence")
endif()
