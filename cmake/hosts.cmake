# The hosts, each a folder of its own under platform/hosts/ with a
# CMakeLists.txt that says what it is made of:
#
#   gridfall_host_library(NAME
#     BUILDS native web ...      the builds that it is part of
#     SOURCES file.cpp ...       its sources, in its folder
#     PKG_CONFIG module ...      the pkg-config modules that it links
#     WINDOWS_LINK target ...    what it links in the Windows build instead
#     WINDOWS_WITHOUT file.cpp   sources that the Windows build leaves out
#     DEBIAN package ...         the Debian packages that building it takes
#     TEST_DEBIAN package ...)   and those that its tests take besides
#
# Each list is on one line: tools/need-packages.sh reads the DEBIAN and
# TEST_DEBIAN lines of the hosts that the top CMakeLists.txt names. The host
# is the library gridfall_host_NAME, and its header platform/hosts/NAME/NAME.h
# declares its entry in the table of hosts, NAME_kind (platform/run/
# options.h's host_kind). A build that is not one of BUILDS has no such
# library, and its table names the host as one it was built without.
#
# In the Windows build, a source FILE.cpp with a FILE_windows.cpp beside it
# is replaced by that (cmake/windows.cmake).
#
# The build is "web" with Emscripten, "windows" with MinGW-w64
# (cmake/windows-toolchain.cmake) and "native" otherwise.
if(EMSCRIPTEN)
  set(GRIDFALL_BUILD web)
elseif(WIN32)
  set(GRIDFALL_BUILD windows)
else()
  set(GRIDFALL_BUILD native)
endif()

# The host in platform/hosts/NAME, one line a host in the top CMakeLists.txt,
# in the order that --host auto tries them.
function(gridfall_host name)
  set_property(GLOBAL APPEND PROPERTY GRIDFALL_HOSTS_NAMED ${name})
  add_subdirectory(${PROJECT_SOURCE_DIR}/platform/hosts/${name})
endfunction()

function(gridfall_host_library name)
  cmake_parse_arguments(PARSE_ARGV 1 host "" ""
    "BUILDS;SOURCES;PKG_CONFIG;WINDOWS_LINK;WINDOWS_WITHOUT;DEBIAN;TEST_DEBIAN")
  if(NOT GRIDFALL_BUILD IN_LIST host_BUILDS)
    return()
  endif()
  set(target gridfall_host_${name})
  if(GRIDFALL_BUILD STREQUAL windows)
    if(host_WINDOWS_WITHOUT)
      list(REMOVE_ITEM host_SOURCES ${host_WINDOWS_WITHOUT})
    endif()
    gridfall_windows_sources(host_SOURCES)
  endif()
  add_library(${target} STATIC ${host_SOURCES})
  target_link_libraries(${target} PUBLIC gridfall_host_shared)
  if(GRIDFALL_BUILD STREQUAL windows)
    target_compile_definitions(${target} PRIVATE ${GRIDFALL_WINDOWS_DEFINITIONS})
    target_link_libraries(${target} PUBLIC ${host_WINDOWS_LINK})
    set_property(GLOBAL APPEND PROPERTY GRIDFALL_OUTSIDE_LIBRARIES ${host_WINDOWS_LINK})
  elseif(host_PKG_CONFIG)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(host_${name} REQUIRED IMPORTED_TARGET GLOBAL ${host_PKG_CONFIG})
    # Public: the host's tests call its libraries too.
    target_link_libraries(${target} PUBLIC PkgConfig::host_${name})
    set_property(GLOBAL APPEND PROPERTY GRIDFALL_OUTSIDE_LIBRARIES PkgConfig::host_${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY GRIDFALL_HOSTS_BUILT ${name})
endfunction()

# The table of hosts (platform/hosts/hosts.cpp), from the hosts that this
# build has, and gridfall_platform, the run with every host, which the
# program links.
function(gridfall_hosts_table)
  get_property(named GLOBAL PROPERTY GRIDFALL_HOSTS_NAMED)
  get_property(built GLOBAL PROPERTY GRIDFALL_HOSTS_BUILT)
  set(includes "")
  set(entries "")
  foreach(name IN LISTS named)
    if(name IN_LIST built)
      string(APPEND includes "#include \"platform/hosts/${name}/${name}.h\"\n")
      string(APPEND entries "    ${name}_kind,\n")
    else()
      string(APPEND entries "    {\"${name}\", nullptr},\n")
    endif()
  endforeach()
  set(generated ${PROJECT_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${generated}/platform/hosts/built_hosts.h CONTENT
"// The hosts that this build has, in the order that --host auto tries them,
// and by name those it was made without. Made by the build (cmake/hosts.cmake)
// from the gridfall_host() lines of CMakeLists.txt.
#pragma once

${includes}
namespace platform {

inline constexpr host_kind built_hosts[] = {
${entries}};

} // namespace platform
")
  add_library(gridfall_platform STATIC ${PROJECT_SOURCE_DIR}/platform/hosts/hosts.cpp)
  target_include_directories(gridfall_platform PRIVATE ${generated})
  list(TRANSFORM built PREPEND gridfall_host_)
  target_link_libraries(gridfall_platform PUBLIC gridfall_run ${built})
endfunction()
