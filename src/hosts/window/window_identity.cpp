/*
 * Puts the window class into the environment for SDL to find, and decodes the built-in PNG with
 * libpng into a surface that SDL takes as the icon.
 */
#include "window/window_identity.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "window/window_icon_png.h"

namespace hosts {

namespace {

constexpr const char* kWindowClass = "kypsnow";

}  // namespace

void name_window_class() {
  setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

void set_window_icon(SDL_Window* window) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, kWindowIconPng.data(), kWindowIconPng.size()) == 0) return;
  // Set between the two read calls: the header has given the size by now, and PNG_IMAGE_SIZE
  // counts by this format, 64 * 64 * 4 = 16384 bytes for a 64x64 icon.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return;
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  // Bytes R, G, B, A in memory; SDL copies them for the window.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  // Frees only the surface: the pixels stay the vector's, which must outlive it.
  SDL_FreeSurface(icon);
}

}  // namespace hosts
