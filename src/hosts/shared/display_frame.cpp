#include "shared/display_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "devices/bios_fonts.h"
#include "devices/vga.h"

namespace hosts {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kCursorFirstLine = 13;  // the BIOS's underline cursor
constexpr int kCursorLastLine = 14;
constexpr std::uint64_t kCursorBlinkFrames = 16;  // on 16 frames, off 16
constexpr std::uint64_t kTextBlinkFrames = 32;

void put_dac_colour(const machine::DacTable& dac, std::uint8_t index, std::uint8_t* out) {
  for (int c = 0; c < 3; ++c) out[c] = dac_to_8bit(dac[3u * index + static_cast<unsigned>(c)]);
}

// The 256 colours are turned to 8 bits once, not once per pixel: videos
// render every retrace.
void render_graphics(const DisplayFrame& frame, files::RgbImage& image) {
  // Four bytes a colour, so that each pixel is one four-byte store whose
  // fourth byte the next pixel overwrites (the window renders every retrace).
  std::array<std::array<std::uint8_t, 4>, 256> colours{};
  for (unsigned index = 0; index < colours.size(); ++index) {
    put_dac_colour(frame.dac, static_cast<std::uint8_t>(index), colours[index].data());
  }
  std::uint8_t* out = image.pixels.data();
  constexpr std::size_t kLast = DisplayFrame::kGraphicsBytes - 1;
  for (std::size_t i = 0; i < kLast; ++i, out += 3) std::memcpy(out, colours[frame.screen[i]].data(), 4);
  std::memcpy(out, colours[frame.screen[kLast]].data(), 3);
}

// Calls put(x, y, index) with the DAC index of each of the cell's pixels.
template <typename PutIndex>
void walk_cell(const DisplayFrame& frame, int column, int row, PutIndex put) {
  const std::size_t cell = 2u * static_cast<std::size_t>(row * machine::Vga::kTextColumns + column);
  const std::uint8_t character = frame.screen[cell];
  const std::uint8_t attribute = frame.screen[cell + 1];
  const bool blink_off = (frame.retrace / kTextBlinkFrames) % 2 == 1;
  const bool hidden = (attribute & 0x80) != 0 && blink_off;
  const bool cursor_here = column == frame.cursor_column && row == frame.cursor_row &&
                           (frame.retrace / kCursorBlinkFrames) % 2 == 0;
  const std::uint8_t fg = machine::kTextAttributeMap[attribute & 0x0F];
  const std::uint8_t bg = machine::kTextAttributeMap[(attribute >> 4) & 0x07];
  const bool line_graphics = character >= 0xC0 && character <= 0xDF;
  for (int y = 0; y < kCellHeight; ++y) {
    std::uint16_t dots = machine::fonts::kVga8x16[character * kCellHeight + static_cast<std::size_t>(y)];
    dots = static_cast<std::uint16_t>((dots << 1) | (line_graphics ? (dots & 1) : 0));
    if (hidden) dots = 0;
    if (cursor_here && y >= kCursorFirstLine && y <= kCursorLastLine) dots = 0x1FF;
    for (int x = 0; x < kCellWidth; ++x) {
      put(column * kCellWidth + x, row * kCellHeight + y, (dots & (0x100 >> x)) ? fg : bg);
    }
  }
}

// Calls render_cell(column, row) for each character cell of the text screen.
template <typename RenderCell>
void walk_text(RenderCell render_cell) {
  for (int row = 0; row < machine::Vga::kTextRows; ++row) {
    for (int column = 0; column < machine::Vga::kTextColumns; ++column) render_cell(column, row);
  }
}

template <typename Image>
void size_for(const DisplayFrame& frame, Image& image, std::size_t bytes_per_pixel) {
  const bool text = frame.is_text();
  image.width = text ? machine::Vga::kTextColumns * kCellWidth : machine::Vga::kGraphicsWidth;
  image.height = text ? machine::Vga::kTextRows * kCellHeight : machine::Vga::kGraphicsHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height) * bytes_per_pixel);
}

}  // namespace

std::size_t DisplayFrame::screen_bytes() const { return is_text() ? kTextBytes : kGraphicsBytes; }

void render_display(const DisplayFrame& frame, files::RgbImage& image) {
  size_for(frame, image, 3);
  if (!frame.is_text()) {
    render_graphics(frame, image);
    return;
  }
  walk_text([&](int column, int row) {
    walk_cell(frame, column, row, [&](int x, int y, std::uint8_t index) {
      put_dac_colour(frame.dac, index, &image.pixels[3u * static_cast<std::size_t>(y * image.width + x)]);
    });
  });
}

void render_display_indexes(const DisplayFrame& frame, files::PaletteImage& image) {
  size_for(frame, image, 1);
  for (std::size_t i = 0; i < image.palette.size(); ++i) image.palette[i] = dac_to_8bit(frame.dac[i]);
  if (!frame.is_text()) {
    std::copy_n(frame.screen.begin(), DisplayFrame::kGraphicsBytes, image.pixels.begin());
    return;
  }
  walk_text([&](int column, int row) {
    walk_cell(frame, column, row, [&](int x, int y, std::uint8_t index) {
      image.pixels[static_cast<std::size_t>(y * image.width + x)] = index;
    });
  });
}

}  // namespace hosts
