#include "blocks/palette_block.h"

#include <array>
#include <cstddef>

namespace content {

namespace {

struct Rgb {
  int r, g, b;
};

constexpr Rgb kSky = {0, 1, 10};

constexpr int kFlakeFirst = 1;
constexpr int kLayers = 15;
constexpr int kSettledFirst = 16;
constexpr int kRampFirst = 64;
constexpr int kTextFirst = 176;
constexpr int kTextColours = 8;
constexpr int kFadeBlockEnd = 248;

// The logo is warm against the cold night, one ramp from the unlit colour
// (64) to a face lit squarely (128), its brightness rising and its hue
// turning slowly: crimson, scarlet, amber, gold, a pale warm white. An
// unlit face is a clear crimson, since that is the colour of most faces most
// of the time and of every face turned to the viewer. With shading off the
// letters take their walls' and caps' colours 67/68, 77/78 and 87/88 from
// the same ramp, where it is crimson, scarlet and amber: three hues, and a
// lit face can only ever show a shade of the ramp. The ramp steps up in
// brightness between each wall and its cap, so that without shading the
// caps still stand out from the walls.
struct RampStop {
  int step;
  Rgb colour;
};
constexpr std::array<RampStop, 9> kRampStops = {{
    {0, {40, 9, 14}},
    {3, {44, 10, 15}},   // 67, the first letter's walls
    {4, {52, 12, 16}},   // 68, its caps
    {13, {56, 19, 12}},  // 77, the second letter's walls
    {14, {61, 23, 13}},  // 78, its caps
    {23, {60, 38, 10}},  // 87, the third letter's walls
    {24, {63, 43, 12}},  // 88, its caps
    {40, {63, 53, 24}},
    {64, {63, 62, 46}},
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
  // Falling flakes: a pale blue-grey far away, plain to see on the sky, to
  // white close by.
  for (int layer = 1; layer <= kLayers; ++layer) {
    put(palette, kFlakeFirst + layer - 1, mix(Rgb{30, 34, 48}, Rgb{63, 63, 63}, layer - 1, kLayers - 1));
  }
  // Settled snow: blue-grey where far flakes lay, white where near ones did,
  // so that the drifts show their grain.
  for (int layer = 1; layer <= kLayers; ++layer) {
    put(palette, kSettledFirst + layer - 1, mix(Rgb{36, 40, 52}, Rgb{63, 63, 63}, layer - 1, kLayers - 1));
  }
  for (int step = 0; step <= kRampStops.back().step; ++step)
    put(palette, kRampFirst + step, ramp_colour(step));
  for (int i = kTextFirst; i < kFadeBlockEnd; ++i) {
    put(palette, i, kTextShades[static_cast<std::size_t>((i - kTextFirst) % kTextColours)]);
  }
  return palette;
}

}  // namespace content
