#include "screen/window_scaler.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace hosts {

namespace {

// Blends the three channels at once: red and blue in one product, green in
// another, each channel rounded as (a * (256 - share) + b * share + 128) / 256.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, unsigned share) {
  const unsigned keep = 256 - share;
  const std::uint32_t red_blue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * share + 0x800080u) >> 8;
  const std::uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * share + 0x8000u) >> 8;
  return (red_blue & 0xFF00FFu) | (green & 0xFF00u);
}

// The same blend, byte by byte over whole rows, which the compiler turns
// into vector code; the unused top bytes stay 0.
void blend_rows(const std::uint32_t* upper, const std::uint32_t* lower, unsigned share, std::uint32_t* out,
                std::size_t count) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* line = reinterpret_cast<std::uint8_t*>(out);
  const auto keep = static_cast<std::uint16_t>(256 - share);
  const auto take = static_cast<std::uint16_t>(share);
  for (std::size_t i = 0; i < count * sizeof(std::uint32_t); ++i) {
    line[i] = static_cast<std::uint8_t>((a[i] * keep + b[i] * take + 128) >> 8);
  }
}

// Makes `buffer` hold at least `size` values. It never shrinks, so that the
// areas of a frame, large and small by turns, do not clear it again and again.
void grow_to(std::vector<std::uint32_t>& buffer, std::size_t size) {
  if (buffer.size() < size) buffer.resize(size);
}

// For each source pixel, the output samples that take any of it. At sizes
// below the display's some pixels reach none.
std::vector<SampleReach> reaches(const std::vector<SharpTap>& taps, int source) {
  std::vector<SampleReach> reach(static_cast<std::size_t>(source), SampleReach{INT_MAX, 0});
  const auto extend = [&](int pixel, int sample) {
    SampleReach& r = reach[static_cast<std::size_t>(pixel)];
    r.first = std::min(r.first, sample);
    r.end = std::max(r.end, sample + 1);
  };
  for (std::size_t i = 0; i < taps.size(); ++i) {
    extend(taps[i].first, static_cast<int>(i));
    if (taps[i].share != 0) extend(taps[i].second, static_cast<int>(i));
  }
  return reach;
}

// The output samples that take any of the source pixels [first, end).
SampleReach reach_of(const std::vector<SampleReach>& reach, int first, int end) {
  SampleReach joined{INT_MAX, 0};
  for (int i = first; i < end; ++i) {
    joined.first = std::min(joined.first, reach[static_cast<std::size_t>(i)].first);
    joined.end = std::max(joined.end, reach[static_cast<std::size_t>(i)].end);
  }
  return joined;
}

}  // namespace

void WindowScaler::prepare(const PackedImage& display, int width, int height) {
  if (display.width == source_width_ && display.height == source_height_ &&
      static_cast<int>(columns_.size()) == width && static_cast<int>(rows_.size()) == height) {
    return;
  }
  // Only after a comparison that found everything changed.
  source_width_ = display.width;
  source_height_ = display.height;
  columns_ = sharp_taps(width, width, display.width);
  rows_ = sharp_taps(height, height, display.height);
  column_reach_ = reaches(columns_, display.width);
  column_pixel_.clear();
  blend_columns_.clear();
  for (int x = 0; x < width; ++x) {
    const SharpTap& t = columns_[static_cast<std::size_t>(x)];
    column_pixel_.push_back(t.first);
    if (t.share != 0) blend_columns_.push_back(x);
  }
  row_reach_ = reaches(rows_, display.height);
  whole_factor_ = blend_columns_.empty() && width % display.width == 0 ? width / display.width : 0;
}

PixelRect WindowScaler::output_rect(const PixelRect& area) const {
  const SampleReach across = reach_of(column_reach_, area.x, area.x + area.width);
  const SampleReach down = reach_of(row_reach_, area.y, area.y + area.height);
  if (across.end <= across.first || down.end <= down.first) return {};
  return {across.first, down.first, across.end - across.first, down.end - down.first};
}

// Each display pixel as `Factor` window columns.
template <int Factor>
void repeat_pixels(const std::uint32_t* row, int pixels, std::uint32_t* out) {
  for (int p = 0; p < pixels; ++p) {
    for (int i = 0; i < Factor; ++i) out[Factor * p + i] = row[p];
  }
}

// At a whole factor of the display's width, as the window's first size always
// is, each display pixel is the same number of columns with no blend between
// them: written so, a row costs about 0.6 of what the general way does.
bool WindowScaler::widen_whole(const std::uint32_t* row, int first, int end, std::uint32_t* out) const {
  if (whole_factor_ == 0 || first % whole_factor_ != 0 || end % whole_factor_ != 0) return false;
  const int pixels = (end - first) / whole_factor_;
  const std::uint32_t* from = row + first / whole_factor_;
  switch (whole_factor_) {
    case 2:
      repeat_pixels<2>(from, pixels, out);
      return true;
    case 3:
      repeat_pixels<3>(from, pixels, out);
      return true;
    case 4:
      repeat_pixels<4>(from, pixels, out);
      return true;
    default:
      return false;
  }
}

// Widens one display row over the output columns [first, end) into `out`:
// each column takes its display pixel, and then the blended columns are
// computed.
void WindowScaler::widen(const std::uint32_t* row, int first, int end, std::uint32_t* out) const {
  if (widen_whole(row, first, end, out)) return;
  const int* source = column_pixel_.data();
  for (int column = first; column < end; ++column) out[column - first] = row[source[column]];
  const auto blends_from = std::lower_bound(blend_columns_.begin(), blend_columns_.end(), first);
  for (auto column = blends_from; column != blend_columns_.end() && *column < end; ++column) {
    const SharpTap& t = columns_[static_cast<std::size_t>(*column)];
    out[*column - first] = blend(row[t.first], row[t.second], t.share);
  }
}

// Draws the output rectangle that `area` (display pixels) reaches: the
// display rows it takes, neighbours included, are widened over its columns
// into a small scratch area, and each output row is a copy of one of them
// or a blend of two.
PixelRect WindowScaler::draw(const PackedImage& display, const PixelRect& area, std::uint32_t* out,
                             int pitch) {
  const PixelRect drawn = output_rect(area);
  if (drawn.width == 0) return drawn;
  const SharpTap& bottom_tap = rows_[static_cast<std::size_t>(drawn.y + drawn.height - 1)];
  const int top = rows_[static_cast<std::size_t>(drawn.y)].first;
  const int bottom = bottom_tap.share != 0 ? bottom_tap.second : bottom_tap.first;
  const auto count = static_cast<std::size_t>(drawn.width);
  grow_to(scratch_, count * static_cast<std::size_t>(bottom - top + 1));
  for (int y = top; y <= bottom; ++y) {
    widen(display.row(y), drawn.x, drawn.x + drawn.width,
          &scratch_[count * static_cast<std::size_t>(y - top)]);
  }
  for (int y = drawn.y; y < drawn.y + drawn.height; ++y) {
    const SharpTap& t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper = &scratch_[count * static_cast<std::size_t>(t.first - top)];
    std::uint32_t* line = out + static_cast<std::ptrdiff_t>(y) * pitch + drawn.x;
    if (t.share == 0) {
      std::memcpy(line, upper, count * sizeof(std::uint32_t));
    } else {
      blend_rows(upper, &scratch_[count * static_cast<std::size_t>(t.second - top)], t.share, line, count);
    }
  }
  return drawn;
}

const std::vector<PixelRect>& WindowScaler::draw_changes(const std::vector<PixelRect>& areas, int width,
                                                         int height, std::uint32_t* out, int pitch) {
  drawn_.clear();
  const PackedImage& display = changes_.picture();
  if (display.width <= 0 || display.height <= 0) return drawn_;
  prepare(display, width, height);
  for (const PixelRect& area : areas) {
    const PixelRect drawn = draw(display, area, out, pitch);
    if (drawn.width > 0) drawn_.push_back(drawn);
  }
  return drawn_;
}

// A new output size makes the kept widened rows and the output useless.
bool WindowScaler::output_size_kept(int width, int height) {
  if (width == output_width_ && height == output_height_) return true;
  output_width_ = width;
  output_height_ = height;
  changes_.forget();
  return false;
}

const std::vector<PixelRect>& WindowScaler::update(const files::RgbImage& display, int width, int height,
                                                   std::uint32_t* out, int pitch) {
  drawn_.clear();
  if (display.width <= 0 || display.height <= 0 || width <= 0 || height <= 0) return drawn_;
  static_cast<void>(output_size_kept(width, height));
  return draw_changes(changes_.compare(display), width, height, out, pitch);
}

const std::vector<PixelRect>& WindowScaler::update(const DisplayFrame& frame, int width, int height,
                                                   std::uint32_t* out, int pitch) {
  drawn_.clear();
  if (width <= 0 || height <= 0) return drawn_;
  static_cast<void>(output_size_kept(width, height));
  return draw_changes(changes_.compare(frame), width, height, out, pitch);
}

void WindowScaler::scale(const files::RgbImage& display, int width, int height, std::uint32_t* out,
                         int pitch) {
  changes_.forget();
  update(display, width, height, out, pitch);
}

void WindowScaler::scale_last(int width, int height, std::uint32_t* out, int pitch) {
  if (width <= 0 || height <= 0) return;
  static_cast<void>(output_size_kept(width, height));
  const PackedImage& display = changes_.picture();
  draw_changes({{0, 0, display.width, display.height}}, width, height, out, pitch);
}

}  // namespace hosts
