#include "datafile/palette_block.h"

#include <array>
#include <cstddef>

namespace kypdat {

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kSky = {0, 1, 10};

constexpr int kFlakeFirst = 1;
constexpr int kLayers = 15;
constexpr int kSettledFirst = 16;
constexpr int kRampFirst = 64;
constexpr int kRampSteps = 64;
constexpr int kTextFirst = 176;
constexpr int kTextColours = 8;
constexpr int kFadeBlockEnd = 248;

// The logo is warm against the cold night: a deep crimson where no light
// falls (most faces, most of the time, so it must stand out from the sky),
// through red and orange to a pale gold where the light falls squarely.
struct RampStop {
  int step;
  Rgb colour;
};
constexpr std::array<RampStop, 5> kRampStops = {{
    {0, {24, 5, 11}},
    {20, {42, 10, 11}},
    {40, {55, 26, 8}},
    {54, {62, 44, 14}},
    {64, {63, 60, 42}},
}};

// Each letter's own look with shading off: walls darker than caps.
struct FixedColour {
  int index;
  Rgb colour;
};
constexpr std::array<FixedColour, 6> kLetterColours = {{
    {67, {28, 4, 8}},    // first letter, walls: holly red
    {68, {52, 12, 14}},  // first letter, caps
    {77, {6, 24, 12}},   // second letter, walls: fir green
    {78, {18, 46, 24}},  // second letter, caps
    {87, {40, 28, 6}},   // third letter, walls: gold
    {88, {62, 50, 16}},  // third letter, caps
}};

// Frosted letters on the night: background as the sky, a near-black outline,
// a deep blue lower edge, a gradient from ice blue to white, a white gleam.
constexpr std::array<Rgb, kTextColours> kTextShades = {{
    kSky,
    {1, 1, 5},
    {6, 10, 30},
    {12, 24, 46},
    {22, 38, 56},
    {36, 52, 62},
    {52, 60, 63},
    {63, 63, 63},
}};

constexpr int mix(int from, int to, int numerator, int denominator) {
  return from + (to - from) * numerator / denominator;
}

constexpr Rgb mix(Rgb from, Rgb to, int numerator, int denominator) {
  return {mix(from.r, to.r, numerator, denominator), mix(from.g, to.g, numerator, denominator),
          mix(from.b, to.b, numerator, denominator)};
}

Rgb ramp_colour(int step) {
  for (std::size_t i = 1; i < kRampStops.size(); ++i) {
    const RampStop& low = kRampStops[i - 1];
    const RampStop& high = kRampStops[i];
    if (step <= high.step) return mix(low.colour, high.colour, step - low.step, high.step - low.step);
  }
  return kRampStops.back().colour;
}

void put(std::vector<std::uint8_t>& palette, int index, Rgb colour) {
  const auto at = static_cast<std::size_t>(3 * index);
  palette[at] = static_cast<std::uint8_t>(colour.r);
  palette[at + 1] = static_cast<std::uint8_t>(colour.g);
  palette[at + 2] = static_cast<std::uint8_t>(colour.b);
}

}  // namespace

std::vector<std::uint8_t> build_palette_block() {
  std::vector<std::uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) put(palette, i, kSky);
  // Far flakes are faint and bluish, near ones white.
  for (int layer = 1; layer <= kLayers; ++layer) {
    put(palette, kFlakeFirst + layer - 1, mix(Rgb{14, 16, 28}, Rgb{63, 63, 63}, layer - 1, kLayers - 1));
  }
  // Settled snow: blue-grey where far flakes lay, white where near ones did,
  // so that the drifts show their grain.
  for (int layer = 1; layer <= kLayers; ++layer) {
    put(palette, kSettledFirst + layer - 1, mix(Rgb{36, 40, 52}, Rgb{63, 63, 63}, layer - 1, kLayers - 1));
  }
  for (int step = 0; step <= kRampSteps; ++step) put(palette, kRampFirst + step, ramp_colour(step));
  for (const FixedColour& fixed : kLetterColours) put(palette, fixed.index, fixed.colour);
  for (int i = kTextFirst; i < kFadeBlockEnd; ++i) {
    put(palette, i, kTextShades[static_cast<std::size_t>((i - kTextFirst) % kTextColours)]);
  }
  return palette;
}

}  // namespace kypdat
