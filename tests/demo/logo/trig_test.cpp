/*
 * Checks the 256-entry sine table, the sine and cosine lookups and the fixed-point product against
 * known values. Angles are bytes, so 64 is a quarter turn.
 */
#include "logo/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(SineTableTest, IsTheRoundedSineExceptEntry253) {
  for (int i = 0; i < 256; ++i) {
    const auto rule = static_cast<int>(std::lround(32767.0 * std::sin(2.0 * std::numbers::pi * i / 256.0)));
    EXPECT_EQ(demo::kSineTable[static_cast<std::size_t>(i)], i == 253 ? -2411 : rule) << "entry " << i;
  }
}

struct AngleCase {
  bool cosine;
  std::uint8_t angle;
  std::int16_t value;
};

TEST(SineTableTest, SineAndCosineReadTheTable) {
  // Cosine reads 64 entries further on, modulo 256: angle 200 gives 264, which is entry 8.
  const AngleCase cases[] = {
      {true, 0, 32767},
      {false, 64, 32767},
      {false, 128, 0},
      {false, 192, -32767},
      {false, 253, -2411},
      {false, 3, 2410},
      {true, 200, demo::kSineTable[8]},
      {true, 192, 0},
  };
  for (const AngleCase& c : cases) {
    EXPECT_EQ(c.cosine ? demo::cosine(c.angle) : demo::sine(c.angle), c.value)
        << (c.cosine ? "cosine " : "sine ") << int{c.angle};
  }
}

TEST(ScaledMulTest, TruncatesTowardZero) {
  struct Case {
    std::int16_t p, q, product;
  };
  // The product is divided by 32,768 and cut toward zero: -3 * 16,384 is -49,152, or -1.5, taken
  // as -1. An arithmetic shift would give -2.
  const Case cases[] = {
      {-1, 16384, 0},          {-3, 16384, -1},         {3, 16384, 1},  {32767, 32767, 32766},
      {-32767, 32767, -32766}, {-32768, 32767, -32767}, {0, -32768, 0}, {250, 32767, 249},
  };
  for (const Case& c : cases) EXPECT_EQ(demo::scaled_mul(c.p, c.q), c.product) << c.p << " * " << c.q;
}

}  // namespace
