#include "blocks/palette_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
  double r, g, b;  // 0 to 1
};

Colour colour(const std::vector<std::uint8_t>& palette, int index) {
  const auto at = static_cast<std::size_t>(3 * index);
  return {palette[at] / 63.0, palette[at + 1] / 63.0, palette[at + 2] / 63.0};
}

double luma(Colour c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// Relative luminance as sRGB displays it, and the contrast of two colours
// (1 for the same colour, 21 for black on white).
double luminance(Colour c) {
  const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(Colour a, Colour b) {
  const double la = luminance(a) + 0.05;
  const double lb = luminance(b) + 0.05;
  return std::max(la, lb) / std::min(la, lb);
}

// The hue in degrees, 0 to 360.
double hue(Colour c) {
  const double high = std::max({c.r, c.g, c.b});
  const double low = std::min({c.r, c.g, c.b});
  if (high == low) return 0;
  double h = 0;
  if (high == c.r) {
    h = (c.g - c.b) / (high - low);
  } else if (high == c.g) {
    h = 2 + (c.b - c.r) / (high - low);
  } else {
    h = 4 + (c.r - c.g) / (high - low);
  }
  return std::fmod(60 * h + 360, 360);
}

double hue_distance(Colour a, Colour b) {
  const double d = std::abs(hue(a) - hue(b));
  return std::min(d, 360 - d);
}

constexpr int kSky = 0;
constexpr int kUnlit = 64;
constexpr int kLitSquarely = 128;

const std::vector<std::uint8_t> kPalette = content::build_palette_block();

// A face's shade can be any colour from 64 to 128, the letters' fixed ones
// among them: a lit face must never show a hue that its neighbours in the
// ramp do not have.
TEST(PaletteBlock, TheShadeRampRisesInBrightnessWithoutAHueJump) {
  for (int index = kUnlit; index < kLitSquarely; ++index) {
    const Colour low = colour(kPalette, index);
    const Colour high = colour(kPalette, index + 1);
    EXPECT_GE(luma(high), luma(low)) << index + 1 << " is darker than " << index;
    EXPECT_LE(hue_distance(low, high), 4.0) << "hue jumps between " << index << " and " << index + 1;
  }
  EXPECT_GT(luma(colour(kPalette, kLitSquarely)), 3 * luma(colour(kPalette, kUnlit)));
}

TEST(PaletteBlock, TheUnlitFacesAndTheFarthestFlakesStandOutFromTheSky) {
  const Colour sky = colour(kPalette, kSky);
  EXPECT_GE(contrast(colour(kPalette, kUnlit), sky), 2.5);
  EXPECT_GE(contrast(colour(kPalette, 1), sky), 3.0) << "the farthest layer of falling snow";
  EXPECT_GE(contrast(colour(kPalette, 16), sky), 3.0) << "the farthest layer's settled snow";
}

// With shading off each letter has its walls' colour and its caps' colour.
TEST(PaletteBlock, WithoutShadingTheThreeLettersShowThreeHuesAndTheirCapsAreBrighter) {
  const int walls[] = {67, 77, 87};
  for (const int wall : walls) {
    EXPECT_GT(luma(colour(kPalette, wall + 1)), 1.1 * luma(colour(kPalette, wall))) << "caps of " << wall;
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      EXPECT_GE(hue_distance(colour(kPalette, walls[a] + 1), colour(kPalette, walls[b] + 1)), 12.0)
          << "letters with colours " << walls[a] << " and " << walls[b];
    }
  }
}

}  // namespace
