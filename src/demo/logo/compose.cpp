#include "logo/compose.h"

#include <algorithm>
#include <cstring>

#include "logo/raster.h"

namespace demo {

namespace {

constexpr std::uint32_t kScreenRowBytes = 320;
constexpr std::uint32_t kScreenRows = 200;
constexpr std::uint32_t kFirstShownColumn = 20;
constexpr std::uint16_t kNoTop = 200;
constexpr std::uint16_t kNoBottom = 0;

// A row in 16-byte pieces: for a run this short that is quicker than a
// string move, whose start-up costs as much as the copy.
void copy_row(std::uint8_t* to, const std::uint8_t* from) {
  for (std::uint32_t i = 0; i < kScreenRowBytes; i += 16) {
    std::uint8_t piece[16];
    std::memcpy(piece, from + i, 16);
    std::memcpy(to + i, piece, 16);
  }
}

}  // namespace

// The filler writes no row from 177 on, so the band ends there at the
// latest: rows that are never cleared are never copied, and the text rows
// stay untouched. When the band is empty (neither this frame nor the last
// filled a row) no row is copied at all.
void compose_band(LogoState& logo, const LogoMemory& memory) {
  const std::uint16_t top = std::min(logo.last_top, logo.draw_top);
  const auto bottom =
      std::min(std::max(logo.last_bottom, logo.draw_bottom), static_cast<std::uint16_t>(kRenderRows));
  logo.last_top = logo.draw_top;
  logo.last_bottom = logo.draw_bottom;
  logo.draw_top = kNoTop;
  logo.draw_bottom = kNoBottom;
  logo.band_start = top;
  logo.band_rows = bottom > top ? static_cast<std::uint16_t>(bottom - top) : 0;
  for (std::uint32_t r = top; r < top + std::uint32_t{logo.band_rows}; ++r) {
    copy_row(memory.logo_frame.data() + r * kScreenRowBytes,
             memory.render_buffer.data() + r * kRenderRowBytes + kFirstShownColumn);
  }
}

// compose_band keeps the band within the screen's 200 rows; a band that says
// otherwise is cut at the last row rather than copied past the Screen.
void copy_logo_rows(const LogoState& logo, const LogoMemory& memory) {
  if (logo.band_start >= kScreenRows) return;
  const std::uint32_t rows = std::min<std::uint32_t>(logo.band_rows, kScreenRows - logo.band_start);
  const std::uint32_t offset = logo.band_start * kScreenRowBytes;
  std::memcpy(memory.screen.data() + offset, memory.logo_frame.data() + offset, rows * kScreenRowBytes);
}

}  // namespace demo
