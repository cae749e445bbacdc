#include "window/window_identity.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "window/window_icon_png.h"

namespace {

// The icon compiled in is a whole PNG of 64x64 that shows the logo: some of
// its pixels are of the logo's strong colours, not the sky's dark blue.
TEST(WindowIdentityTest, TheIconCompiledInIsThePictureOfTheLogo) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(
      png_image_begin_read_from_memory(&image, hosts::kWindowIconPng.data(), hosts::kWindowIconPng.size()), 0)
      << image.message;
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 64u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  int strong = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int brightest = std::max({rgb[i], rgb[i + 1], rgb[i + 2]});
    const int darkest = std::min({rgb[i], rgb[i + 1], rgb[i + 2]});
    if (brightest >= 96 && brightest - darkest >= 96) ++strong;
  }
  EXPECT_GT(strong, 64 * 64 / 10);
}

// The class comes from the environment, where a user's own stays.
TEST(WindowIdentityTest, TheWindowClassIsKypsnowUnlessTheEnvironmentSaysOtherwise) {
  ::unsetenv("SDL_VIDEO_X11_WMCLASS");
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", "mine", 1);
  hosts::name_window_class();
  EXPECT_EQ(std::string(std::getenv("SDL_VIDEO_X11_WMCLASS")), "kypsnow");
  EXPECT_EQ(std::string(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS")), "mine");
  ::unsetenv("SDL_VIDEO_X11_WMCLASS");
  ::unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
}

}  // namespace
