# What `cmake --install` puts where, and the Debian package that `cpack` makes
# of it. The version comes from project() alone: --version, the manual page,
# the AppStream release and the package all take it from there.
include(GNUInstallDirs)

# The day of the release that project()'s version names, and who answers for
# the package.
set(GRIDFALL_RELEASED 2026-12-20)
set(GRIDFALL_MAINTAINER "The Gridfall developers <gridfall@users.noreply.gridfall.org>"
  CACHE STRING "The Debian package's maintainer: a name and an address")
execute_process(COMMAND date -R -u -d "${GRIDFALL_RELEASED}"
  OUTPUT_VARIABLE GRIDFALL_RELEASED_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)

# Two tools that run at build time: one draws the icon from the game's own
# ship figure, the other puts the option table that --help prints into the
# manual page.
add_executable(gridfall_icon tools/gridfall_icon.cpp)
target_link_libraries(gridfall_icon PRIVATE gridfall_game PNG::PNG)
target_include_directories(gridfall_icon PRIVATE ${CMAKE_SOURCE_DIR})
add_executable(gridfall_manual tools/gridfall_manual.cpp)
target_link_libraries(gridfall_manual PRIVATE gridfall_platform)

set(data ${CMAKE_BINARY_DIR}/data)
set(icon_sizes 16 24 32 48 64 128 256)
set(icons)
foreach(size IN LISTS icon_sizes)
  list(APPEND icons ${data}/gridfall-${size}.png)
endforeach()
add_custom_command(OUTPUT ${icons}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
  COMMAND gridfall_icon ${data} ${icon_sizes}
  DEPENDS gridfall_icon
  COMMENT "Drawing the icon")

configure_file(data/gridfall.6.in ${data}/gridfall.6.source @ONLY)
add_custom_command(OUTPUT ${data}/gridfall.6
  COMMAND gridfall_manual ${data}/gridfall.6.source ${data}/gridfall.6
  DEPENDS gridfall_manual ${data}/gridfall.6.source
  COMMENT "Writing the manual page")

configure_file(data/org.gridfall.Gridfall.metainfo.xml.in
  ${data}/org.gridfall.Gridfall.metainfo.xml @ONLY)
configure_file(data/changelog.in ${data}/changelog @ONLY)

# The package's copyright file, in Debian's machine-readable form, with the
# terms of LICENSE as its licence's text: a line's first space indents it,
# and a blank line is a lone dot.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" terms_start)
if(terms_start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT licence's terms")
endif()
string(SUBSTRING "${licence}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " GRIDFALL_LICENSE_TERMS " ${terms}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
configure_file(data/copyright.in ${data}/copyright @ONLY)

add_custom_target(gridfall_data ALL DEPENDS ${icons} ${data}/gridfall.6)

install(TARGETS gridfall RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${data}/gridfall.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES data/gridfall.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data}/org.gridfall.Gridfall.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS icon_sizes)
  install(FILES ${data}/gridfall-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME gridfall.png)
endforeach()
install(FILES ${data}/copyright ${data}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The package lays the tree out as Debian keeps a game (cmake/debian-layout.cmake).
install(CODE "set(gridfall_bindir \"${CMAKE_INSTALL_BINDIR}\")
set(gridfall_mandir \"${CMAKE_INSTALL_MANDIR}\")
set(gridfall_docdir \"${CMAKE_INSTALL_DOCDIR}\")")
install(SCRIPT cmake/debian-layout.cmake)

# The Debian package: `cpack -G DEB` in a build folder makes
# gridfall_VERSION_ARCH.deb, its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridfall)
set(CPACK_PACKAGE_VENDOR "The Gridfall developers")
set(CPACK_PACKAGE_CONTACT "${GRIDFALL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a lone ship against a hunting cube")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A lone ship slides along the bottom of the screen, stars fall behind it,
and a grid-shaped cube drifts in from the top and hunts it. Steer the
crosshair, fire the beam, launch torpedoes, raise the shield.

The game is drawn in 320 x 200 pixels and four colours on an emulated PC
of the early 1980s. It plays from the keyboard or a game controller,
remembers its window, and records and replays games as key scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL draws the window's title bar under Wayland through libdecor, whose plugin
# libdecor itself only recommends.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_CUSTOM_INSTALL_VARIABLES GRIDFALL_DEBIAN_LAYOUT=ON)
include(CPack)

# The install tree and the package, checked as a user's system would take
# them (tests/install/).
if(GRIDFALL_TESTS)
  add_test(NAME Install.TheTreeHasEveryFileInItsPlaceAndTheToolsAcceptThem
    COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  if(NOT GRIDFALL_SANITIZE)
    # The package built as ./play --deb builds it, in a folder of the test's own.
    add_test(NAME Install.TheDebianPackageIsCleanAndRunsFromAnotherRoot
      COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
    set_tests_properties(Install.TheDebianPackageIsCleanAndRunsFromAnotherRoot PROPERTIES TIMEOUT 600)
  endif()
endif()

if(TARGET gridfall_tests)
  target_compile_definitions(gridfall_tests PRIVATE GRIDFALL_VERSION_EXPECTED="${PROJECT_VERSION}")
endif()
