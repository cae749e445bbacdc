#include "logo/compose.h"

#include <algorithm>
#include <cstring>

#include "logo/drawn_area.h"
#include "logo/raster.h"

namespace demo {

namespace {

constexpr std::uint32_t kScreenRowBytes = 320;
constexpr std::uint32_t kScreenRows = 200;
constexpr std::uint16_t kFirstShownColumn = 20;
constexpr std::uint16_t kNoTop = 200;
constexpr std::uint16_t kNoBottom = 0;

constexpr std::uint32_t kLastShownColumn = kFirstShownColumn + kScreenRowBytes;  // not included

// Columns `columns` of RenderBuffer row r into LogoFrame row r, in 16-byte
// pieces: for runs this short that is quicker than a string move, whose
// start-up costs as much as the copy. The pieces may cover up to fifteen
// more columns, moved toward the row's start where they would pass column
// 339; those hold 0 in both.
void copy_columns(const LogoMemory& memory, std::uint32_t r, ColumnRange columns) {
  const std::uint32_t left = std::max<std::uint32_t>(columns.left, kFirstShownColumn);
  const std::uint32_t right = std::min<std::uint32_t>(columns.right, kLastShownColumn);
  if (right <= left) return;
  const std::uint32_t length = std::min((right - left + 15) / 16 * 16, kScreenRowBytes);
  const std::uint32_t start = std::min(left, kLastShownColumn - length);
  std::uint8_t* to = memory.logo_frame.data() + r * kScreenRowBytes + (start - kFirstShownColumn);
  const std::uint8_t* from = memory.render_buffer.data() + r * kRenderRowBytes + start;
  for (std::uint32_t i = 0; i < length; i += 16) {
    std::uint8_t piece[16];
    std::memcpy(piece, from + i, 16);
    std::memcpy(to + i, piece, 16);
  }
}

// A band row of LogoFrame becomes RenderBuffer's: only where either holds
// other bytes than 0.
void compose_row(LogoState& logo, const LogoMemory& memory, std::uint32_t r) {
  const ColumnRange drawn = logo.drawn.anywhere ? ColumnRange{0, kFilledColumns} : logo.drawn.columns;
  copy_columns(memory, r, joined(logo.shown[r], drawn));
  logo.shown[r] = drawn;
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
  for (std::uint32_t r = top; r < top + std::uint32_t{logo.band_rows}; ++r) compose_row(logo, memory, r);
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
