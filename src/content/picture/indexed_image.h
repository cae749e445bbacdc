#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace content {

// A picture of colour indexes with its palette of 6-bit values, and the few
// drawing operations the closing scene is made of. Coordinates outside the
// picture are clipped.
class IndexedImage {
 public:
  IndexedImage(int width, int height);

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  [[nodiscard]] std::uint8_t at(int x, int y) const;

  void set(int x, int y, std::uint8_t colour);
  void fill_rect(int x0, int y0, int x1, int y1, std::uint8_t colour);  // x1, y1 exclusive
  // Every pixel whose centre lies in the ellipse.
  void fill_ellipse(double cx, double cy, double rx, double ry, std::uint8_t colour);
  // Every pixel whose centre lies in the triangle.
  void fill_triangle(double ax, double ay, double bx, double by, double cx, double cy, std::uint8_t colour);
  void line(int x0, int y0, int x1, int y1, std::uint8_t colour);

  std::array<std::uint8_t, 768> palette{};
  void set_colour(std::uint8_t index, int red, int green, int blue);
  // Colours first..first+count-1 from one colour to another, evenly.
  void ramp(std::uint8_t first, int count, std::array<int, 3> from, std::array<int, 3> to);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// The value of a 4x4 ordered dither at a pixel, in [0, 1): a level between two
// colours of a ramp takes the higher one where it exceeds the threshold.
[[nodiscard]] double dither_threshold(int x, int y);

// A deterministic stream of numbers, so that the picture is the same on
// every build.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 1'664'525u + 1'013'904'223u;
    return state_ >> 8;
  }
  // In [0, n).
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // In [0, 1).
  double unit() { return static_cast<double>(next()) / 16'777'216.0; }

 private:
  std::uint32_t state_;
};

}  // namespace content
