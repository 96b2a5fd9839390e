# Writes the bytes of the PNG file PNG as the C++ source OUT, which keeps
# them in the program: the window's icon (icon.h).
file(READ ${PNG} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Made by the build (platform/hosts/window/embed_icon.cmake) from the icon
// that tools/gridfall_icon.cpp draws.
#include \"platform/hosts/window/icon.h\"

namespace platform {

const std::uint8_t window_icon_png[] = {
${bytes}};
const std::size_t window_icon_png_size = sizeof window_icon_png;

} // namespace platform
")
