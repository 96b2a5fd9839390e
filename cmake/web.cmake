# The web build, with Debian's Emscripten: the same game compiled to
# WebAssembly, shown by the web host on a page of our own. Configure it with
# emcmake; the result is a static site of three files (index.html, the script
# and the .wasm).

set(GRIDFALL_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the web build puts the site")

# A run stops by an exception thrown through the game's frames.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten's JavaScript optimiser needs acorn, which Debian keeps there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

function(gridfall_web_site target)
  set(web ${CMAKE_SOURCE_DIR}/platform/hosts/web)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${GRIDFALL_WEB_SITE}
    SUFFIX .js
    LINK_DEPENDS "${web}/index.html;${web}/library.js")
  target_link_options(${target} PRIVATE
    # The host's side in the page.
    --js-library ${web}/library.js
    # The game's waits (a key, a pause, the pace) give the browser back its
    # thread and come back when they are over.
    -sASYNCIFY
    -sASYNCIFY_IMPORTS=web_sleep
    -sASYNCIFY_STACK_SIZE=65536
    # Each game is an instance of its own, made by createGridfall().
    -sMODULARIZE
    -sEXPORT_NAME=createGridfall
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH
    -sEXPORTED_RUNTIME_METHODS=FS)
  # The page goes beside the script as it is.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web}/index.html ${GRIDFALL_WEB_SITE}/index.html
    VERBATIM)
endfunction()
