# The desktop install: the program, its desktop entry, hicolor icons rendered from one SVG and the
# AppStream metainfo, each in its standard place under the prefix; `make deb` packs the same.
include(GNUInstallDirs)
set(TILTYARD_APP_ID org.tiltyard.Tiltyard)
set(TILTYARD_DESKTOP_SOURCE "${CMAKE_SOURCE_DIR}/resources/desktop")
set(TILTYARD_DESKTOP_BUILD "${CMAKE_BINARY_DIR}/desktop")
set(icon_svg "${TILTYARD_DESKTOP_SOURCE}/tiltyard.svg")

# The metainfo's screenshots are the repository's own docs/screens/ pictures, addressed through
# the base its files are served from (scripts/check-screenshots.sh fetches them when online).
set(TILTYARD_SOURCE_URL "https://tiltyard.invalid/source" CACHE STRING
  "The address the repository's files are served from; the metainfo's screenshots are its docs/screens/")
set(TILTYARD_SCREENSHOTS_URL "${TILTYARD_SOURCE_URL}/docs/screens")
set(TILTYARD_MAINTAINER "Tiltyard developers <developers@tiltyard.invalid>")

# CHANGELOG.md feeds the package's changelog and the metainfo's release notes; its newest
# release must be the project's version.
set(changelog_md "${CMAKE_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog_md}" "${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake")
file(MAKE_DIRECTORY "${TILTYARD_DESKTOP_BUILD}")
execute_process(COMMAND "${CMAKE_COMMAND}" -DIN=${changelog_md} -DDEBIAN=${TILTYARD_DESKTOP_BUILD}/changelog
  -DRELEASES=${TILTYARD_DESKTOP_BUILD}/releases.xml "-DMAINTAINER=${TILTYARD_MAINTAINER}" -DPACKAGE=tiltyard
  -P "${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake" RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "CHANGELOG.md could not be read into the package's changelog")
endif()
file(STRINGS "${TILTYARD_DESKTOP_BUILD}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tiltyard \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG.md's newest release is not ${PROJECT_VERSION}, the project's version: ${newest}")
endif()
file(READ "${TILTYARD_DESKTOP_BUILD}/releases.xml" TILTYARD_RELEASES)
# Debian wants it compressed at the highest level, without a time stamp.
execute_process(COMMAND gzip -9nf "${TILTYARD_DESKTOP_BUILD}/changelog" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "gzip could not compress the package's changelog")
endif()
install(FILES "${TILTYARD_DESKTOP_BUILD}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tiltyard")

configure_file("${TILTYARD_DESKTOP_SOURCE}/${TILTYARD_APP_ID}.metainfo.xml.in"
  "${TILTYARD_DESKTOP_BUILD}/${TILTYARD_APP_ID}.metainfo.xml" @ONLY)

# The PNGs are rendered when the build is configured (again whenever the SVG changes), so the
# window's icon can be packed into the program from them.
find_program(TILTYARD_RSVG_CONVERT rsvg-convert)
set(TILTYARD_ICON_SIZES 16 24 32 48 64 128 256 512)
set(TILTYARD_WINDOW_ICON "")
if(TILTYARD_RSVG_CONVERT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${icon_svg}")
  foreach(size IN LISTS TILTYARD_ICON_SIZES)
    set(png "${TILTYARD_DESKTOP_BUILD}/icons/${size}x${size}/${TILTYARD_APP_ID}.png")
    file(MAKE_DIRECTORY "${TILTYARD_DESKTOP_BUILD}/icons/${size}x${size}")
    if(NOT EXISTS "${png}" OR "${icon_svg}" IS_NEWER_THAN "${png}")
      execute_process(COMMAND "${TILTYARD_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}.tmp" "${icon_svg}"
        RESULT_VARIABLE rendered)
      if(NOT rendered EQUAL 0)
        message(FATAL_ERROR "rsvg-convert could not render ${icon_svg} at ${size} px")
      endif()
      file(RENAME "${png}.tmp" "${png}")
    endif()
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  set(TILTYARD_WINDOW_ICON "${TILTYARD_DESKTOP_BUILD}/icons/64x64/${TILTYARD_APP_ID}.png")
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) is missing: no PNG icons are installed and the window has no icon")
endif()

install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
  RENAME "${TILTYARD_APP_ID}.svg")
install(FILES "${TILTYARD_DESKTOP_SOURCE}/${TILTYARD_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${TILTYARD_DESKTOP_BUILD}/${TILTYARD_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# Who made what and under which licence, in the machine-readable form Debian reads.
install(FILES "${TILTYARD_DESKTOP_SOURCE}/copyright" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tiltyard")

# The Debian package: the same files, its dependencies read off the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tiltyard)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Each line of the long description within 80 columns (lintian's limit), a space before each.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Riders on chunky mounts carry lances; your rider and a crowd of bots fight\nin a walled arena, smash props for points and speed, and knock each other\nout. A countdown ends the match and the highest score wins. Touch, mouse,\nkeyboard and gamepad play, in English, Spanish or German.")
set(CPACK_PACKAGE_CONTACT "${TILTYARD_MAINTAINER}")
# The balance lab's scripts run on Debian's python3; the modules they import are recommended,
# since the game plays without them. The one place these are listed for the package.
set(TILTYARD_LAB_PYTHON_MODULES python3-matplotlib python3-scipy python3-distributed)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
list(JOIN TILTYARD_LAB_PYTHON_MODULES ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
# lintian passes the package as it is: it needs no overrides.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The balance lab's scripts run on Debian's python3; its plots, statistics, cluster and search
# use these when they are there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib, python3-scipy, python3-distributed, python3-optuna")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
