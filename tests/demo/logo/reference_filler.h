/*
 * Draws filled triangles into a 64 KB byte buffer row by row. fill sorts the corners by row, then
 * steps the long edge beside the two short ones and colours the columns between them. top and
 * bottom gather the row range over successive fill calls. The buffer is borrowed, so it must
 * outlive the filler.
 */
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "logo/logo.h"

namespace test {

// The triangle filler exactly as the original walks it, without clipping:
// pixel (row, column) at (row * 360 + column) modulo 65,536.
class ReferenceFiller {
 public:
  explicit ReferenceFiller(std::span<std::uint8_t, 65'536> buffer) : buffer_(buffer) {}

  void fill(demo::ScreenPoint p0, demo::ScreenPoint p1, demo::ScreenPoint p2, std::uint8_t colour) {
    for (const demo::ScreenPoint p : {p0, p1, p2}) {
      const auto row = static_cast<std::uint16_t>(p.row);
      if (row > bottom) bottom = row;
      if (row < top) top = row;
    }
    // Rows compare as unsigned 16-bit values, so row -1 counts as 65,535 and sorts last. Equal
    // rows are swapped too, which decides the corner the edges start from.
    sort(p0, p1);
    sort(p1, p2);
    sort(p0, p1);
    const auto h01 = static_cast<std::uint16_t>(p1.row - p0.row);
    const auto h12 = static_cast<std::uint16_t>(p2.row - p1.row);
    const auto h02 = static_cast<std::uint16_t>(p2.row - p0.row);
    Edge e01(p0.column, p1.column, h01);
    Edge e12(p1.column, p2.column, h12);
    Edge e02(p0.column, p2.column, h02);
    int xa = p0.column;
    int xb = p0.column;
    int row = p0.row;
    if (h01 == 0) {
      // A flat top leaves out p0's own column, and xa then starts from p1.
      if (p1.column > p0.column) put(row, p0.column + 1, p1.column, colour);
      if (p1.column < p0.column) put(row, p1.column, p0.column - 1, colour);
      xa = p1.column;
    } else {
      for (int i = 0; i < h01; ++i, ++row) {
        e02.step(xb);
        e01.step(xa);
        span(row, xa, xb, colour);
      }
    }
    for (int i = 0; i < h12; ++i, ++row) {
      e02.step(xb);
      e12.step(xa);
      span(row, xa, xb, colour);
    }
  }

  std::uint16_t top = 200;
  std::uint16_t bottom = 0;

 private:
  // A step moves by whole columns, plus one on a carry out of the 16-bit fraction. From 0 to 10
  // over 4 rows, whole is 2 and fraction 32,768; because the accumulator starts at one fraction,
  // the moves are 3, 2, 3, 2.
  struct Edge {
    Edge(int start, int end, int height) {
      if (height == 0) return;
      const int w = end - start;
      leftward = w < 0;
      const int width = leftward ? -w : w;
      whole = width / height;
      fraction = static_cast<std::uint16_t>((static_cast<std::uint32_t>(width % height) * 65'536u) /
                                            static_cast<std::uint32_t>(height));
      accumulator = fraction;
    }
    void step(int& x) {
      const std::uint32_t sum = std::uint32_t{accumulator} + fraction;
      accumulator = static_cast<std::uint16_t>(sum);
      const int move = whole + (sum > 0xFFFF ? 1 : 0);
      x += leftward ? -move : move;
    }
    bool leftward = false;
    int whole = 0;
    std::uint16_t fraction = 0;
    std::uint16_t accumulator = 0;
  };

  static void sort(demo::ScreenPoint& a, demo::ScreenPoint& b) {
    if (static_cast<std::uint16_t>(a.row) >= static_cast<std::uint16_t>(b.row)) std::swap(a, b);
  }
  void span(int row, int xa, int xb, std::uint8_t colour) {
    if (xa != xb) put(row, std::min(xa, xb), std::max(xa, xb), colour);
  }
  void put(int row, int first, int last, std::uint8_t colour) {
    for (int c = first; c <= last; ++c) buffer_[static_cast<std::size_t>((row * 360 + c) & 0xFFFF)] = colour;
  }

  std::span<std::uint8_t, 65'536> buffer_;
};

}  // namespace test
