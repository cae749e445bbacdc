/*
 * Rasterises flat shapes into a row-major buffer of one-byte colour indexes. The shapes hand their
 * pixels to set(), which drops those outside the picture, so a shape may hang over an edge. Later
 * shapes overwrite earlier ones, so drawing order decides what is in front. The palette is
 * separate from the pixels: changing an entry recolours the pixels that already use it.
 */
#include "picture/indexed_image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace content {

IndexedImage::IndexedImage(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), 0) {}

std::uint8_t IndexedImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y * width_ + x)];
}

void IndexedImage::set(int x, int y, std::uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
}

void IndexedImage::fill_rect(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) set(x, y, colour);
  }
}

void IndexedImage::fill_ellipse(double cx, double cy, double rx, double ry, std::uint8_t colour) {
  const int y0 = static_cast<int>(std::floor(cy - ry));
  const int y1 = static_cast<int>(std::ceil(cy + ry));
  const int x0 = static_cast<int>(std::floor(cx - rx));
  const int x1 = static_cast<int>(std::ceil(cx + rx));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // The half moves from the pixel's corner to its centre: with cx 5 and rx 2, column 6 gives
      // 0.75 and can be filled, column 7 gives 1.25 and is not.
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) set(x, y, colour);
    }
  }
}

void IndexedImage::fill_triangle(double ax, double ay, double bx, double by, double cx, double cy,
                                 std::uint8_t colour) {
  const auto edge = [](double px, double py, double qx, double qy, double x, double y) {
    return (qx - px) * (y - py) - (qy - py) * (x - px);
  };
  const int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
  const int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
  const int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
  const int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
  const double area = edge(ax, ay, bx, by, cx, cy);
  // With the corners in one line, the products below would all be 0 on that line's pixels whatever
  // their distance from the corners.
  if (area == 0) return;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double px = x + 0.5;
      const double py = y + 0.5;
      // edge() changes sign with the order of the corners, and so does the area, so their product
      // is at least 0 inside for either order.
      const double e0 = edge(ax, ay, bx, by, px, py) * area;
      const double e1 = edge(bx, by, cx, cy, px, py) * area;
      const double e2 = edge(cx, cy, ax, ay, px, py) * area;
      if (e0 >= 0 && e1 >= 0 && e2 >= 0) set(x, y, colour);
    }
  }
}

void IndexedImage::line(int x0, int y0, int x1, int y1, std::uint8_t colour) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    // Taken once for both tests, so that the x step does not sway the y step. From (0, 0) to (4,
    // 2) the error starts at 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void IndexedImage::set_colour(std::uint8_t index, int red, int green, int blue) {
  const auto six_bits = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 63)); };
  palette[3u * index] = six_bits(red);
  palette[3u * index + 1] = six_bits(green);
  palette[3u * index + 2] = six_bits(blue);
}

void IndexedImage::ramp(std::uint8_t first, int count, std::array<int, 3> from, std::array<int, 3> to) {
  for (int i = 0; i < count; ++i) {
    // A single colour takes `from`; the division would be 0 by 0.
    const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    set_colour(static_cast<std::uint8_t>(first + i), mix(from[0], to[0]), mix(from[1], to[1]),
               mix(from[2], to[2]));
  }
}

double dither_threshold(int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half keeps the thresholds from 1/32 to 31/32, so a level of 0 never exceeds one and a
  // level of 1 always does.
  return (kBayer[y & 3][x & 3] + 0.5) / 16.0;
}

}  // namespace content
