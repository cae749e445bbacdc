#include <algorithm>

#include "services/platform.h"
#include "text/text.h"

namespace demo {

namespace {

// Colour numbers are 8 bits; the block of b to b + 71 lies in 0-255 for the
// demo's b of 176, and wraps rather than leaves the palette for any other.
std::size_t colour_at(std::uint8_t base, int offset) { return 3u * static_cast<std::uint8_t>(base + offset); }

void copy_colour(Palette& to, int to_offset, const Palette& from, int from_offset, std::uint8_t base) {
  const std::size_t target = colour_at(base, to_offset);
  const std::size_t source = colour_at(base, from_offset);
  std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(source), 3,
              to.begin() + static_cast<std::ptrdiff_t>(target));
}

std::span<std::uint8_t> screen_text_area(machine::Platform& platform) {
  return platform.memory().span(machine::memory_map::kGraphicsMemory + kTextAreaOnScreen, kTextAreaBytes);
}

// The buffer and the screen are separate areas; saying so lets the compiler
// work on many pixels at once. No branches either: which pixels differ
// follows the glyphs' shapes and would defeat the branch predictor.
void code_pixel_pairs(const std::uint8_t* __restrict incoming, std::uint8_t* __restrict screen,
                      std::uint8_t b) {
  for (std::size_t i = 0; i < kTextAreaBytes; ++i) {
    const std::uint8_t p = incoming[i];
    const std::uint8_t s = screen[i];
    const auto code = static_cast<std::uint8_t>((p - b + 1) * kTextColourCount);
    screen[i] = static_cast<std::uint8_t>(s + (p != s ? code : 0));
  }
}

}  // namespace

// Under the outgoing palette colour b + m looks like the line's colour
// b + (m mod 8); under the incoming one like b + m for m below 8 and like
// b + (m div 8) - 1 above: the pixel codes that encode_line_change writes.
void build_fade_palettes(TextState& text) {
  constexpr int n = kTextColourCount;
  const std::uint8_t b = text.text_base_colour;
  for (int copy = 0; copy <= n; ++copy) {
    for (int j = 0; j < n; ++j) copy_colour(text.outgoing_palette, copy * n + j, text.base_palette, j, b);
  }
  for (int j = 0; j < n; ++j) copy_colour(text.incoming_palette, j, text.base_palette, j, b);
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) copy_colour(text.incoming_palette, n + n * k + j, text.base_palette, k, b);
  }
  text.current_palette = text.outgoing_palette;
}

void encode_line_change(const TextState& text, machine::Platform& platform, const MemoryPlan& memory) {
  code_pixel_pairs(text_line_buffer(platform, memory).data(), screen_text_area(platform).data(),
                   text.text_base_colour);
}

void fade_step(TextState& text, machine::Platform& platform) {
  --text.fade_steps_left;
  // One unit toward the incoming palette, written without branches so that
  // the compiler can step many bytes at once.
  for (std::size_t i = 0; i < text.current_palette.size(); ++i) {
    const std::uint8_t current = text.current_palette[i];
    const std::uint8_t target = text.incoming_palette[i];
    text.current_palette[i] = static_cast<std::uint8_t>(current + (current < target) - (current > target));
  }
  send_text_colours(text, platform);
}

void send_text_colours(const TextState& text, machine::Platform& platform) {
  const std::size_t first = 3u * text.text_base_colour;
  platform.write_dac_entries(text.text_base_colour, std::span(text.current_palette).subspan(first));
}

void copy_line_to_screen(machine::Platform& platform, const MemoryPlan& memory) {
  const auto buffer = text_line_buffer(platform, memory);
  std::copy(buffer.begin(), buffer.end(), screen_text_area(platform).begin());
}

// The buffer still holds the line that has just faded in, in plain colours;
// once it is on the screen the next line is drawn and coded over it.
void change_line(TextState& text, machine::Platform& platform, const MemoryPlan& memory) {
  text.period_counter = kLinePeriod;
  text.fade_steps_left = kFadeSteps;
  send_text_colours(text, platform);
  copy_line_to_screen(platform, memory);
  build_fade_palettes(text);
  render_next_line(text, platform, memory);
  send_text_colours(text, platform);
  encode_line_change(text, platform, memory);
}

}  // namespace demo
