#include "screen/changed_areas.h"

#include <algorithm>
#include <cstring>

#include "devices/vga.h"

namespace hosts {

namespace {

std::uint32_t pack(const std::uint8_t* rgb) {
  return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 | rgb[2];
}

using Colours = std::array<std::uint32_t, 256>;

Colours colours_of(const machine::DacTable& dac) {
  Colours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t rgb[3] = {dac_to_8bit(dac[3 * i]), dac_to_8bit(dac[3 * i + 1]),
                                 dac_to_8bit(dac[3 * i + 2])};
    colours[i] = pack(rgb);
  }
  return colours;
}

// Which of the 256 colours look different under `now` than under `before`,
// and the range of colour numbers they lie in (first > last: none).
struct Recoloured {
  std::array<std::uint8_t, 256> colour{};
  unsigned first = 256;
  unsigned last = 0;
};

Recoloured recoloured(const machine::DacTable& now, const machine::DacTable& before) {
  Recoloured changed;
  for (unsigned i = 0; i < changed.colour.size(); ++i) {
    if (std::memcmp(&now[3 * i], &before[3 * i], 3) == 0) continue;
    changed.colour[i] = 1;
    changed.first = std::min(changed.first, i);
    changed.last = i;
  }
  return changed;
}

constexpr auto kRowPixels = static_cast<std::size_t>(machine::Vga::kGraphicsWidth);
using RowFlags = std::array<std::uint8_t, kRowPixels>;

// Per pixel of a row: whether its colour number differs from before, and
// whether it lies in the range of the changed colours. The palette changes a
// few neighbouring colours at a time (the text's fade), so this test, which
// vectorises, leaves few pixels to look up one by one. Returns whether any
// pixel has either flag: most rows of a fading frame have none.
bool flag_row(const std::uint8_t* now, const std::uint8_t* before, const Recoloured& changed, RowFlags& moved,
              RowFlags& maybe_recoloured) {
  const auto first = static_cast<std::uint8_t>(changed.first);
  const auto span = static_cast<std::uint8_t>(changed.last - changed.first);
  std::uint8_t any = 0;
  for (std::size_t x = 0; x < kRowPixels; ++x) {
    moved[x] = static_cast<std::uint8_t>(now[x] ^ before[x]);
    maybe_recoloured[x] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(now[x] - first) <= span);
    any |= static_cast<std::uint8_t>(moved[x] | maybe_recoloured[x]);
  }
  return any != 0;
}

// Whether any of a cell's flags is set, looked at eight at a time.
bool any_flag(const std::uint8_t* flags) {
  constexpr std::size_t kWords = ChangedAreas::kCellWidth / sizeof(std::uint64_t);
  std::uint64_t words[kWords];
  std::memcpy(words, flags, sizeof(words));
  std::uint64_t any = 0;
  for (const std::uint64_t word : words) any |= word;
  return any != 0;
}

static_assert(ChangedAreas::kCellWidth % sizeof(std::uint64_t) == 0);
static_assert(machine::Vga::kGraphicsWidth % ChangedAreas::kCellWidth == 0);

// Whether the cell at `x` shows other colours than before.
bool cell_changed(const std::uint8_t* now, std::size_t x, const RowFlags& moved,
                  const RowFlags& maybe_recoloured, const Recoloured& changed) {
  if (any_flag(&moved[x])) return true;
  if (changed.first > changed.last || !any_flag(&maybe_recoloured[x])) return false;
  for (std::size_t i = x; i < x + ChangedAreas::kCellWidth; ++i) {
    if (changed.colour[now[i]] != 0) return true;
  }
  return false;
}

// The pixels [first, end) of a changed cell between its first and its last
// pixel that `changed_at` says changed.
template <typename ChangedAt>
std::pair<std::size_t, std::size_t> changed_pixels(std::size_t start, std::size_t length,
                                                   ChangedAt changed_at) {
  std::size_t first = start;
  std::size_t end = start + length;
  while (first < end && !changed_at(first)) ++first;
  while (end > first && !changed_at(end - 1)) --end;
  return {first, end};
}

int area_of(const PixelRect& r) { return r.width * r.height; }

// The rectangle around `r` and the pixels [x, end) of row y.
PixelRect joined(const PixelRect& r, int y, int x, int end) {
  const int left = std::min(r.x, x);
  const int top = std::min(r.y, y);
  const int right = std::max(r.x + r.width, end);
  const int bottom = std::max(r.y + r.height, y + 1);
  return {left, top, right - left, bottom - top};
}

}  // namespace

// Whether the next picture is taken whole: after forget() or a new size.
bool ChangedAreas::whole_picture_anew(int width, int height) {
  areas_.clear();
  if (!everything_ && picture_.width == width && picture_.height == height) return false;
  everything_ = false;
  if (width > 0 && height > 0) areas_.push_back({0, 0, width, height});
  return true;
}

// Takes `display` as the picture, whole.
void ChangedAreas::take_whole(const files::RgbImage& display) {
  picture_.width = display.width;
  picture_.height = display.height;
  picture_.pixels.resize(static_cast<std::size_t>(display.width) * static_cast<std::size_t>(display.height));
  for (std::size_t i = 0; i < picture_.pixels.size(); ++i) picture_.pixels[i] = pack(&display.pixels[3 * i]);
}

// Takes the 256-colour screen as the picture, whole.
void ChangedAreas::take_whole(const DisplayFrame& frame) {
  const Colours colours = colours_of(frame.dac);
  picture_.width = machine::Vga::kGraphicsWidth;
  picture_.height = machine::Vga::kGraphicsHeight;
  picture_.pixels.resize(DisplayFrame::kGraphicsBytes);
  for (std::size_t i = 0; i < picture_.pixels.size(); ++i) picture_.pixels[i] = colours[frame.screen[i]];
}

const std::vector<PixelRect>& ChangedAreas::compare(const files::RgbImage& display) {
  const bool graphics_before = last_is_graphics_;
  last_is_graphics_ = false;
  if (whole_picture_anew(display.width, display.height) || graphics_before) {
    if (areas_.empty()) areas_.push_back({0, 0, display.width, display.height});
    last_ = display;
    take_whole(display);
    return areas_;
  }
  mark_changed_cells(display);
  join_spans_into_areas();
  return areas_;
}

const std::vector<PixelRect>& ChangedAreas::compare(const DisplayFrame& frame) {
  if (frame.is_text()) {
    render_display(frame, text_);
    return compare(text_);
  }
  const bool graphics_before = last_is_graphics_;
  last_is_graphics_ = true;
  if (whole_picture_anew(machine::Vga::kGraphicsWidth, machine::Vga::kGraphicsHeight) || !graphics_before) {
    if (areas_.empty()) areas_.push_back({0, 0, machine::Vga::kGraphicsWidth, machine::Vga::kGraphicsHeight});
    take_whole(frame);
    last_screen_ = frame.screen;
    last_dac_ = frame.dac;
    return areas_;
  }
  mark_changed_graphics_cells(frame);
  join_spans_into_areas();
  return areas_;
}

// A cell has changed when one of its pixels has another colour number, or
// its colour number now shows another colour; those cells alone are turned
// into colours.
void ChangedAreas::mark_changed_graphics_cells(const DisplayFrame& frame) {
  const Recoloured changed_colours = recoloured(frame.dac, last_dac_);
  const bool palette_changed = changed_colours.first <= changed_colours.last;
  RowFlags moved{};
  RowFlags maybe_recoloured{};
  const Colours colours = colours_of(frame.dac);
  constexpr auto kWidth = static_cast<std::size_t>(machine::Vga::kGraphicsWidth);
  constexpr auto kCells = kWidth / kCellWidth;
  spans_.clear();
  for (std::size_t y = 0; y < static_cast<std::size_t>(machine::Vga::kGraphicsHeight); ++y) {
    const std::uint8_t* now = &frame.screen[y * kWidth];
    std::uint8_t* before = &last_screen_[y * kWidth];
    if (!palette_changed && std::memcmp(now, before, kWidth) == 0) continue;
    if (!flag_row(now, before, changed_colours, moved, maybe_recoloured)) continue;
    for (std::size_t cell = 0; cell < kCells; ++cell) {
      const std::size_t start = cell * kCellWidth;
      if (!cell_changed(now, start, moved, maybe_recoloured, changed_colours)) continue;
      const auto [first, end] = changed_pixels(start, kCellWidth, [&](std::size_t x) {
        return moved[x] != 0 || (palette_changed && changed_colours.colour[now[x]] != 0);
      });
      add_span(static_cast<int>(y), static_cast<int>(first), static_cast<int>(end));
      // The cell's other pixels show what they showed.
      std::memcpy(before + start, now + start, kCellWidth);
      std::uint32_t* packed = &picture_.pixels[y * kWidth];
      for (std::size_t x = first; x < end; ++x) packed[x] = colours[now[x]];
    }
  }
  last_dac_ = frame.dac;
}

// Marks the cells whose pixels differ and brings those cells of last_ and
// of the picture up to date; a whole row is compared first, as most rows of
// a frame are unchanged or changed in a few cells only.
void ChangedAreas::mark_changed_cells(const files::RgbImage& display) {
  const auto row_bytes = static_cast<std::size_t>(3 * display.width);
  const auto cells = static_cast<std::size_t>(cells_per_row());
  spans_.clear();
  for (std::size_t y = 0; y < static_cast<std::size_t>(display.height); ++y) {
    const std::uint8_t* now = &display.pixels[y * row_bytes];
    std::uint8_t* before = &last_.pixels[y * row_bytes];
    if (std::memcmp(now, before, row_bytes) == 0) continue;
    for (std::size_t cell = 0; cell < cells; ++cell) {
      const std::size_t start = cell * 3 * kCellWidth;
      const std::size_t length = std::min<std::size_t>(3 * kCellWidth, row_bytes - start);
      if (std::memcmp(now + start, before + start, length) == 0) continue;
      const auto [first, end] = changed_pixels(start / 3, length / 3, [&](std::size_t x) {
        return std::memcmp(now + 3 * x, before + 3 * x, 3) != 0;
      });
      std::memcpy(before + start, now + start, length);
      std::uint32_t* packed = &picture_.pixels[y * static_cast<std::size_t>(display.width)];
      for (std::size_t x = first; x < end; ++x) packed[x] = pack(now + 3 * x);
      add_span(static_cast<int>(y), static_cast<int>(first), static_cast<int>(end));
    }
  }
}

// Pieces of one row close enough together are one piece: a gap up to a
// cell's width is cheaper drawn than cut out.
void ChangedAreas::add_span(int y, int x, int end) {
  if (!spans_.empty() && spans_.back().y == y && x - spans_.back().end <= kCellWidth) {
    spans_.back().end = end;
    return;
  }
  spans_.push_back({y, x, end});
}

// Each piece joins the nearby rectangle (its bottom row at most kJoinRows
// above) that grows the least beyond the piece's own pixels, when that is at
// most kJoinWaste; otherwise it begins a rectangle of its own.
void ChangedAreas::join_spans_into_areas() {
  open_.clear();
  int row = -1;
  for (const Span& span : spans_) {
    if (span.y != row) {
      row = span.y;
      close_areas_ending_above(row - kJoinRows);
    }
    const int own = span.end - span.x;
    std::size_t best = areas_.size();
    int least_waste = kJoinWaste + 1;
    for (const std::size_t a : open_) {
      const PixelRect& r = areas_[a];
      const int waste = area_of(joined(r, span.y, span.x, span.end)) - area_of(r) - own;
      if (waste < least_waste) {
        least_waste = waste;
        best = a;
      }
    }
    if (best < areas_.size()) {
      areas_[best] = joined(areas_[best], span.y, span.x, span.end);
    } else {
      open_.push_back(areas_.size());
      areas_.push_back({span.x, span.y, own, 1});
    }
  }
}

// The areas whose bottom row lies above `y` take no more pieces.
void ChangedAreas::close_areas_ending_above(int y) {
  open_.erase(std::remove_if(open_.begin(), open_.end(),
                             [&](std::size_t a) { return areas_[a].y + areas_[a].height <= y; }),
              open_.end());
}

}  // namespace hosts
