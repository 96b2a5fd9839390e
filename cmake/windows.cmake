# The Windows build, cross-compiled with MinGW-w64 (cmake/windows-toolchain.cmake,
# set up by tools/windows.sh): the same game and the window and headless hosts,
# linked statically with SDL2, libpng and zlib built for Windows from Debian's
# sources, into one gridfall.exe that needs no DLL beside it. What differs on
# Windows is in files of the platform's own: FILE_windows.cpp takes the place
# of FILE.cpp beside it, and platform/windows/ holds what only Windows has
# (the program's entry, its console and its resources).

find_package(PNG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
if(GRIDFALL_TESTS)
  enable_testing()
endif()

# The program's icon is the desktop entry's, drawn by the native build's tool
# (tools/gridfall_icon.cpp), which tools/windows.sh builds first.
set(GRIDFALL_ICON_TOOL "" CACHE FILEPATH "The native gridfall_icon that draws the program's icon")
if(NOT GRIDFALL_ICON_TOOL)
  message(FATAL_ERROR "the Windows build needs -DGRIDFALL_ICON_TOOL=PATH, the native build's "
                      "gridfall_icon (tools/windows.sh builds it and passes it)")
endif()

# A list of sources with each FILE.cpp that has a FILE_windows.cpp beside it
# replaced by that one (a name is taken in the folder of the CMakeLists.txt
# that names it).
function(gridfall_windows_sources list)
  set(chosen)
  foreach(file IN LISTS ${list})
    if(file MATCHES "_windows\\.cpp$")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "_windows.cpp" windows_file "${file}")
    cmake_path(ABSOLUTE_PATH windows_file OUTPUT_VARIABLE windows_path)
    if(EXISTS "${windows_path}")
      list(APPEND chosen "${windows_file}")
    else()
      list(APPEND chosen "${file}")
    endif()
  endforeach()
  set(${list} ${chosen} PARENT_SCOPE)
endfunction()

# What only Windows has, in the run's library: UTF-16 names and Windows'
# words for its errors, the console or the message box.
file(GLOB GRIDFALL_WINDOWS_RUN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/*.cpp)
list(REMOVE_ITEM GRIDFALL_WINDOWS_RUN_SOURCES ${CMAKE_SOURCE_DIR}/platform/windows/main.cpp)

# Wide-character Windows calls, a Windows 10 API, no min and max macros.
set(GRIDFALL_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 SDL_MAIN_HANDLED
    # MinGW-w64's localtime_r and gmtime_r, over localtime_s and gmtime_s.
    _POSIX_THREAD_SAFE_FUNCTIONS)

# The program: a Windows (GUI) program, so that Explorer opens no console
# window for it, with its icon, its version and its manifest in its
# resources; its entry takes the command line in UTF-16.
function(gridfall_windows_program target)
  set(data ${CMAKE_BINARY_DIR}/data)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icons)
  set(icon_items)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icons ${data}/gridfall-${size}.png)
    list(APPEND icon_items ${size}:${data}/gridfall-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${data}/gridfall.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data}
    COMMAND ${GRIDFALL_ICON_TOOL} ${data} ${icon_sizes}
    COMMAND sh ${CMAKE_SOURCE_DIR}/tools/windows-icon.sh ${data}/gridfall.ico ${icon_items}
    DEPENDS ${GRIDFALL_ICON_TOOL} ${CMAKE_SOURCE_DIR}/tools/windows-icon.sh
    COMMENT "Drawing the program's icon")
  set(GRIDFALL_ICON ${data}/gridfall.ico)
  set(GRIDFALL_MANIFEST ${CMAKE_SOURCE_DIR}/platform/windows/gridfall.manifest)
  string(REPLACE "." "," GRIDFALL_VERSION_COMMAS "${PROJECT_VERSION}.0")
  configure_file(${CMAKE_SOURCE_DIR}/platform/windows/gridfall.rc.in ${data}/gridfall.rc @ONLY)
  set_property(SOURCE ${data}/gridfall.rc APPEND PROPERTY OBJECT_DEPENDS
    ${data}/gridfall.ico ${GRIDFALL_MANIFEST})
  target_sources(${target} PRIVATE ${data}/gridfall.rc)
  target_compile_definitions(${target} PRIVATE ${GRIDFALL_WINDOWS_DEFINITIONS})
  target_link_options(${target} PRIVATE -mwindows -municode -s)

  # The zip for Windows players: the program, the licence and a README, in
  # a folder of their own, with Windows' line ends.
  set(zip_name gridfall-${PROJECT_VERSION}-windows-x64)
  set(stage ${CMAKE_BINARY_DIR}/zip/${zip_name})
  configure_file(${CMAKE_SOURCE_DIR}/platform/windows/README.txt.in ${stage}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${zip_name}.zip
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${stage}/gridfall.exe
    COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip ${CMAKE_COMMAND} -E tar cf
            ${CMAKE_BINARY_DIR}/${zip_name}.zip --format=zip --mtime=2026-12-20
            ${zip_name}/gridfall.exe ${zip_name}/LICENSE.txt ${zip_name}/README.txt
    DEPENDS ${target} ${stage}/README.txt ${stage}/LICENSE.txt
    COMMENT "Packing ${zip_name}.zip")
  add_custom_target(gridfall_zip ALL DEPENDS ${CMAKE_BINARY_DIR}/${zip_name}.zip)
endfunction()

# The tests that mean the same on Windows: the game's, the stand-in PC's, the
# hosts' shared pieces and the run's own, in process (the golden runs among
# them). Those that drive the program from outside, its window or a terminal
# are the Linux build's; the program itself is tried under Wine by
# tests/windows/wine_test.sh. A console program, run by ctest through Wine
# (CMAKE_CROSSCOMPILING_EMULATOR).
function(gridfall_windows_tests)
  if(NOT GRIDFALL_TESTS)
    return()
  endif()
  find_package(GTest CONFIG REQUIRED)
  set(root ${CMAKE_SOURCE_DIR}/tests)
  file(GLOB test_sources CONFIGURE_DEPENDS ${root}/game/*.cpp ${root}/draw/*.cpp ${root}/pc/*.cpp
       ${root}/screens/*.cpp ${root}/hosts/shared/*.cpp)
  # The gamepad's test plays in a window on X; the Windows build makes no
  # videos.
  list(REMOVE_ITEM test_sources ${root}/hosts/shared/gamepad_test.cpp
       ${root}/hosts/shared/video_test.cpp)
  list(APPEND test_sources ${root}/run/script_test.cpp ${root}/run/golden_test.cpp
       ${root}/run/link_test.cpp ${root}/support/harness.cpp ${root}/windows/files_test.cpp)
  add_executable(gridfall_tests ${test_sources})
  target_link_libraries(gridfall_tests PRIVATE gridfall_game gridfall_platform GTest::gtest_main
                                               PNG::PNG SDL2::SDL2-static)
  target_compile_definitions(gridfall_tests PRIVATE ${GRIDFALL_WINDOWS_DEFINITIONS}
                                                GRIDFALL_SOURCE="${CMAKE_SOURCE_DIR}"
                                                GRIDFALL_EXE="$<TARGET_FILE:gridfall>")
  add_dependencies(gridfall_tests gridfall)
  include(GoogleTest)
  gtest_discover_tests(gridfall_tests DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST)
endfunction()
