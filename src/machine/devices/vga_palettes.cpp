#include "devices/vga_palettes.h"

namespace machine {

namespace {

void set(DacTable& dac, int index, int red, int green, int blue) {
  dac[3 * index] = static_cast<std::uint8_t>(red);
  dac[3 * index + 1] = static_cast<std::uint8_t>(green);
  dac[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

// EGA colour number rgbRGB: each primary has a low-intensity bit worth 21 and
// a high-intensity bit worth 42.
int ega_level(int colour, int high_bit, int low_bit) {
  return 42 * ((colour >> high_bit) & 1) + 21 * ((colour >> low_bit) & 1);
}

// One ring of 24 hues between a floor and a ceiling level: blue to magenta to
// red to yellow to green to cyan and back towards blue, in four steps each.
void hue_ring(DacTable& dac, int first, int low, int high) {
  const int span = high - low;
  const int ramp[5] = {low, low + span / 4, low + span / 2, low + 3 * span / 4, high};
  int index = first;
  auto put = [&](int r, int g, int b) { set(dac, index++, r, g, b); };
  for (int i = 0; i < 4; ++i) put(ramp[i], low, high);  // blue -> magenta
  for (int i = 4; i > 0; --i) put(high, low, ramp[i]);  // magenta -> red
  for (int i = 0; i < 4; ++i) put(high, ramp[i], low);  // red -> yellow
  for (int i = 4; i > 0; --i) put(ramp[i], high, low);  // yellow -> green
  for (int i = 0; i < 4; ++i) put(low, high, ramp[i]);  // green -> cyan
  for (int i = 4; i > 0; --i) put(low, ramp[i], high);  // cyan -> blue
}

}  // namespace

DacTable default_text_dac() {
  DacTable dac{};
  for (int colour = 0; colour < 64; ++colour) {
    set(dac, colour, ega_level(colour, 2, 5), ega_level(colour, 1, 4), ega_level(colour, 0, 3));
  }
  return dac;
}

DacTable default_graphics_dac() {
  DacTable dac{};
  const DacTable text = default_text_dac();
  for (int colour = 0; colour < 16; ++colour) {
    const int ega = kTextAttributeMap[static_cast<std::size_t>(colour)];
    set(dac, colour, text[3 * ega], text[3 * ega + 1], text[3 * ega + 2]);
  }
  constexpr int kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(dac, 16 + i, kGreys[i], kGreys[i], kGreys[i]);
  constexpr int kRings[9][2] = {{0, 63},  {31, 63}, {45, 63}, {0, 28}, {14, 28},
                                {20, 28}, {0, 16},  {8, 16},  {11, 16}};
  for (int ring = 0; ring < 9; ++ring) hue_ring(dac, 32 + 24 * ring, kRings[ring][0], kRings[ring][1]);
  return dac;  // 248-255 stay black
}

}  // namespace machine
