# Writes a PNG file's bytes as the C++ source of the window's icon:
#   cmake -DPNG=icon.png -DOUT=window_icon_png.cpp -P embed_icon.cmake
file(READ ${PNG} bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUT} "// Made at build time from window/window_icon.png, the desktop icon's picture of the logo.\n"
  "#include \"window/window_icon_png.h\"\n\n"
  "namespace hosts {\n\n"
  "namespace {\n\n"
  "constexpr unsigned char kBytes[] = {\n    ${bytes}};\n\n"
  "}  // namespace\n\n"
  "extern const std::span<const unsigned char> kWindowIconPng{kBytes};\n\n"
  "}  // namespace hosts\n")
