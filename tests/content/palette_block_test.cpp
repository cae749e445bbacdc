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
constexpr int kTextBackground = 176;
// The letters' walls and caps, the logo's colours with shading off.
constexpr int kWalls[] = {67, 77, 87};
constexpr int kCaps[] = {68, 78, 88};

const std::vector<std::uint8_t> kPalette = content::build_palette_block();

bool is_letter_colour(int index) {
  return std::find(std::begin(kWalls), std::end(kWalls), index) != std::end(kWalls) ||
         std::find(std::begin(kCaps), std::end(kCaps), index) != std::end(kCaps);
}

// The shade ramp as a lit face can show it, without the letters' own six.
std::vector<int> smooth_ramp() {
  std::vector<int> ramp;
  for (int index = kUnlit; index <= kLitSquarely; ++index) {
    if (!is_letter_colour(index)) ramp.push_back(index);
  }
  return ramp;
}

// A face's shade can be any colour from 64 to 128: apart from the letters'
// walls and caps, a lit face must never look darker than one lit less, nor
// show a hue that its neighbours in the ramp do not have.
TEST(PaletteBlock, TheShadeRampRisesInBrightnessWithoutAHueJump) {
  const std::vector<int> ramp = smooth_ramp();
  for (std::size_t i = 1; i < ramp.size(); ++i) {
    const Colour low = colour(kPalette, ramp[i - 1]);
    const Colour high = colour(kPalette, ramp[i]);
    EXPECT_GE(luma(high), luma(low)) << ramp[i] << " is darker than " << ramp[i - 1];
    EXPECT_LE(hue_distance(low, high), 4.0 * (ramp[i] - ramp[i - 1]))
        << "hue jumps between " << ramp[i - 1] << " and " << ramp[i];
  }
  EXPECT_GT(luma(colour(kPalette, kLitSquarely)), 2 * luma(colour(kPalette, kUnlit)));
}

// Faces the light only grazes get the first steps of the ramp: each of them
// must look brighter than the one before, or those faces merge with the
// unlit ones into one silhouette.
TEST(PaletteBlock, TheRampsFirstStepsAreVisible) {
  const std::vector<int> ramp = smooth_ramp();
  for (std::size_t i = 1; i <= 8; ++i) {
    EXPECT_GE(luma(colour(kPalette, ramp[i])) - luma(colour(kPalette, ramp[i - 1])), 0.5 / 63)
        << ramp[i] << " looks like " << ramp[i - 1];
  }
  EXPECT_GE(luma(colour(kPalette, kUnlit + 8)), 1.25 * luma(colour(kPalette, kUnlit)));
}

TEST(PaletteBlock, TheUnlitFacesAndTheFarthestFlakesStandOutFromTheSky) {
  const Colour sky = colour(kPalette, kSky);
  EXPECT_GE(contrast(colour(kPalette, kUnlit), sky), 4.5) << "an unlit face is a mid-bright crimson";
  EXPECT_GE(contrast(colour(kPalette, 1), sky), 3.0) << "the farthest layer of falling snow";
  EXPECT_GE(contrast(colour(kPalette, 16), sky), 3.0) << "the farthest layer's settled snow";
}

// With shading off each letter has its walls' colour and its caps' colour.
TEST(PaletteBlock, WithoutShadingTheThreeLettersShowThreeHuesAndTheirCapsAreBrighter) {
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GT(luma(colour(kPalette, kCaps[i])), 1.1 * luma(colour(kPalette, kWalls[i])))
        << "caps " << kCaps[i];
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      EXPECT_GE(hue_distance(colour(kPalette, kCaps[a]), colour(kPalette, kCaps[b])), 12.0)
          << "letters with colours " << kCaps[a] << " and " << kCaps[b];
    }
  }
}

// With shading on about two thirds of the logo's pixels are unlit (colour
// 64); with shading off the K's walls and caps and the Y's walls are 56 %
// of them (measured over a minute of each, docs/measurements.md). So that
// the shaded logo is at least as bright as the plain one, those must be no
// brighter than an unlit face.
TEST(PaletteBlock, MoreThanHalfThePlainLogoIsNoBrighterThanAnUnlitFace) {
  const double unlit = luma(colour(kPalette, kUnlit));
  for (const int index : {kWalls[0], kCaps[0], kWalls[1]}) {
    EXPECT_LE(luma(colour(kPalette, index)), unlit) << index;
  }
}

// Far flakes are dim and blue in the night, near ones bright and white.
TEST(PaletteBlock, FallingSnowTurnsBrighterAndWhiterLayerByLayer) {
  for (int layer = 2; layer <= 15; ++layer) {
    const Colour far = colour(kPalette, layer - 1);
    const Colour near = colour(kPalette, layer);
    EXPECT_GT(luma(near), luma(far) + 1.0 / 63) << "layer " << layer;
    EXPECT_LE(near.b - near.r, far.b - far.r + 1e-9)
        << "layer " << layer << " is bluer than the one behind it";
  }
  const Colour farthest = colour(kPalette, 1);
  EXPECT_GE(farthest.b - farthest.r, 0.4) << "the farthest flakes are blue";
  const Colour nearest = colour(kPalette, 15);
  EXPECT_EQ(nearest.r, nearest.b) << "the nearest flakes are white";
}

// The text's brightest colours stand out from the line's background, the
// sky, though the fade's 46 frames keep every component within 46 of it
// (tests/demo/text/fade_test.cpp).
TEST(PaletteBlock, TheTextStandsOutFromItsBackground) {
  const Colour background = colour(kPalette, kTextBackground);
  EXPECT_GE(contrast(colour(kPalette, kTextBackground + 7), background), 10.0) << "the gleam";
  EXPECT_GE(contrast(colour(kPalette, kTextBackground + 5), background), 6.0) << "the strokes' middle";
}

}  // namespace
