#pragma once

#include <span>

namespace hosts {

// The window's icon: the desktop icon's picture of the logo, 64x64, as a
// PNG file made at build time (see src/hosts/CMakeLists.txt).
extern const std::span<const unsigned char> kWindowIconPng;

}  // namespace hosts
