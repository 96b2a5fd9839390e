# The seam between the game and the machine. gridfall_seam(TARGET FOLDERS
# folder...) lets the target's files see only those folders of the source tree
# and the C++ standard library:
# - its include path holds, instead of the source root, a folder of its own in
#   the build tree with a link to each of those folders and nothing else, so
#   that "platform/run/settings.h" is not found;
# - each of its files is checked for what it includes as it compiles
#   (check-includes.sh, run in front of the compiler), so that any other
#   header (POSIX, X11, SDL, libpng, libchafa, Emscripten, another folder of
#   ours by a path of its own) fails the build, whether the compiler would
#   find it or not.

set(GRIDFALL_SEAM_CHECK ${CMAKE_CURRENT_LIST_DIR}/check-includes.sh)

function(gridfall_seam target)
  cmake_parse_arguments(PARSE_ARGV 1 seam "" "" FOLDERS)
  set(include ${CMAKE_BINARY_DIR}/seam/${target})
  foreach(folder IN LISTS seam_FOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "gridfall_seam(${target}): there is no folder ${folder}")
    endif()
    get_filename_component(parent ${include}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${include}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${include})
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    bash ${GRIDFALL_SEAM_CHECK} ${CMAKE_SOURCE_DIR} ${seam_FOLDERS} -- ${CMAKE_CXX_COMPILER_LAUNCHER})
  # A change to the check compiles the target's files again.
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY
    OBJECT_DEPENDS ${GRIDFALL_SEAM_CHECK})
endfunction()
