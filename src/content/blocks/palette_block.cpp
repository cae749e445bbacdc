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

// A colour at a step of a run of colours, between the stops around it.
struct Stop {
  int step;
  Rgb colour;
};

// The logo is warm against the cold night: one ramp from the unlit colour
// (64) to a face lit squarely (128), its brightness rising and its hue
// turning slowly: crimson, scarlet, orange, amber, gold, a pale warm white.
// Most faces are unlit most of the time (the light stands beside the
// letters, so the front caps are unlit or grazed), so the unlit end is a
// clear, mid-bright crimson, and the first steps climb fastest, so that a
// face the light only grazes already looks lit.
constexpr std::array<Stop, 6> kRampStops = {{
    {0, {62, 14, 19}},
    {8, {63, 24, 18}},
    {24, {63, 37, 12}},
    {38, {63, 45, 13}},
    {50, {63, 52, 22}},
    {64, {63, 62, 46}},
}};

// With shading off the letters show their walls' and caps' colours, which
// lie in the ramp at 67/68, 77/78 and 87/88: a crimson K, an orange Y and
// a gold P, each with darker walls. The Y's caps and the P's walls are the
// ramp's own; the other four are set apart from it so that the plain logo
// is no brighter than an unlit face: the K's walls and caps and the Y's
// walls, more than half of the plain logo's pixels, are no brighter than
// colour 64, and the P's caps step up above the ramp to stand out from its
// walls.
struct Fixed {
  int index;
  Rgb colour;
};
constexpr std::array<Fixed, 4> kLetterColours = {{
    {67, {46, 8, 14}},   // the K's walls
    {68, {58, 12, 18}},  // its caps
    {77, {50, 18, 6}},   // the Y's walls
    {88, {63, 48, 16}},  // the P's caps
}};

// Falling flakes by layer: the far ones small and blue in the night, dimmer
// but plain to see on the sky; the near ones bright and white.
constexpr std::array<Stop, 3> kFlakeStops = {{
    {1, {18, 26, 48}},
    {8, {38, 44, 58}},
    {15, {63, 63, 63}},
}};

// Settled snow: blue-grey where far flakes lay, white where near ones did,
// so that the drifts show their grain.
constexpr std::array<Stop, 2> kSettledStops = {{
    {1, {36, 40, 52}},
    {15, {63, 63, 63}},
}};

// Frosted letters on the night: background as the sky, a near-black
// outline, a deep blue lower edge, a gradient from ice blue to a pale
// silver, a silver gleam. The fade between two lines steps every colour
// component by one a frame, so it takes as many frames as the largest
// difference of a component between any two of these: no component spans
// more than 46 (red 0 to 46, green 1 to 47, blue 3 to 49), so every fade
// ends on its 46th frame and leaves each line clean for 24 of its 70.
constexpr std::array<Rgb, kTextColours> kTextShades = {{
    kSky,
    {0, 1, 3},
    {6, 14, 36},
    {18, 32, 48},
    {25, 38, 49},
    {32, 43, 49},
    {39, 46, 49},
    {46, 47, 49},
}};

constexpr int mix(int from, int to, int numerator, int denominator) {
  return from + ((to - from) * 2 * numerator + (to > from ? denominator : -denominator)) / (2 * denominator);
}

constexpr Rgb mix(Rgb from, Rgb to, int numerator, int denominator) {
  return {mix(from.r, to.r, numerator, denominator), mix(from.g, to.g, numerator, denominator),
          mix(from.b, to.b, numerator, denominator)};
}

// The colour at `step`, rounded to the nearest between its stops.
template <std::size_t N>
Rgb colour_at(const std::array<Stop, N>& stops, int step) {
  for (std::size_t i = 1; i < N; ++i) {
    const Stop& low = stops[i - 1];
    const Stop& high = stops[i];
    if (step <= high.step) return mix(low.colour, high.colour, step - low.step, high.step - low.step);
  }
  return stops.back().colour;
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
  for (int layer = 1; layer <= kLayers; ++layer) {
    put(palette, kFlakeFirst + layer - 1, colour_at(kFlakeStops, layer));
    put(palette, kSettledFirst + layer - 1, colour_at(kSettledStops, layer));
  }
  for (int step = 0; step <= kRampStops.back().step; ++step)
    put(palette, kRampFirst + step, colour_at(kRampStops, step));
  for (const Fixed& letter : kLetterColours) put(palette, letter.index, letter.colour);
  for (int i = kTextFirst; i < kFadeBlockEnd; ++i) {
    put(palette, i, kTextShades[static_cast<std::size_t>((i - kTextFirst) % kTextColours)]);
  }
  return palette;
}

}  // namespace content
