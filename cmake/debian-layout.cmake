# Run at install time. Under cpack (GRIDFALL_DEBIAN_LAYOUT), it lays the tree
# out as Debian keeps a game: the program in games/ rather than bin/, the
# manual page and the changelog compressed (gzip -9n: the same bytes at every
# build). `cmake --install` leaves the tree as it is.
if(NOT GRIDFALL_DEBIAN_LAYOUT)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/${gridfall_bindir}/gridfall" "${root}/games/gridfall")
file(GLOB left "${root}/${gridfall_bindir}/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/${gridfall_bindir}")
endif()
foreach(file "${gridfall_mandir}/man6/gridfall.6" "${gridfall_docdir}/changelog")
  execute_process(COMMAND gzip -9nf "${root}/${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${root}/${file}")
  endif()
endforeach()
