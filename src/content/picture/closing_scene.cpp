/*
 * Paints a winter village at night into an indexed image, from back to front: sky, hills and snow,
 * then buildings, greeting, snowman, tree, presents and falling flakes. Later steps simply paint
 * over earlier ones, so the order of the calls is what hides things behind others. Shadows and
 * window light read back the pixels already there and change only snow colours, so they need the
 * ground before them. Scattered details come from generators with fixed seeds, which repeat the
 * same scene on every run. Bulbs use the cycled colours 240 to 254, so turning the palette makes
 * them run.
 */
#include "picture/closing_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace content {

namespace {

// The palette plan: each group of colours is a ramp from dark to light.
namespace colour {
// A constant gives the first colour of its group, and a count elsewhere must match the group's
// room: sky takes 1 to 32, so the moon starts at 33. Widening a group means moving those after it.
constexpr std::uint8_t kSky = 1;  // 32, top of the sky to the horizon
constexpr int kSkyCount = 32;
constexpr std::uint8_t kMoon = 33;  // 8
constexpr int kMoonCount = 8;
constexpr std::uint8_t kStar = 41;      // 4
constexpr std::uint8_t kFarHill = 45;   // 4
constexpr std::uint8_t kNearHill = 49;  // 4
constexpr std::uint8_t kSnow = 53;      // 16, shadow to moonlit white
constexpr int kSnowCount = 16;
constexpr std::uint8_t kPine = 69;  // 8
constexpr int kPineCount = 8;
constexpr std::uint8_t kTrunk = 77;   // 4
constexpr std::uint8_t kWood = 81;    // 4, red-brown planks
constexpr std::uint8_t kStone = 85;   // 4
constexpr std::uint8_t kRoof = 89;    // 4
constexpr std::uint8_t kWindow = 93;  // 8, deep orange to pale yellow
constexpr int kWindowCount = 8;
constexpr std::uint8_t kFrame = 101;
constexpr std::uint8_t kDoor = 102;  // 2
constexpr std::uint8_t kText = 104;  // 8, gold
constexpr int kTextCount = 8;
constexpr std::uint8_t kTextShadow = 112;
constexpr std::uint8_t kCoal = 113;
constexpr std::uint8_t kCarrot = 114;
constexpr std::uint8_t kScarf = 115;  // 3
constexpr std::uint8_t kHat = 118;
constexpr std::uint8_t kPresent = 119;   // 12: three boxes of two shades and their ribbons of two
constexpr std::uint8_t kHalo = 131;      // 3, the star's rays
constexpr std::uint8_t kSmoke = 134;     // 4
constexpr std::uint8_t kWarmSnow = 138;  // 4, snow in the light of a window
constexpr std::uint8_t kHolly = 142;     // 2, the wreath
constexpr std::uint8_t kBerry = 144;
// These are colours 240 to 254, the same range that to_rgb() turns; the two must change together.
constexpr std::uint8_t kLights = 240;  // 15, rotated by the closing
constexpr int kLightsCount = 15;
constexpr std::uint8_t kStarTop = 255;
}  // namespace colour

// Sums of colours and offsets are ints; this brings them back to a byte. The value must lie in 0
// to 255, as larger ones would wrap to another colour.
std::uint8_t c8(int value) { return static_cast<std::uint8_t>(value); }

// A level in [0, 1] of a ramp as one of its colours, dithered.
std::uint8_t shade(std::uint8_t first, int count, double level, int x, int y) {
  // The fraction between two colours decides how many pixels take the lighter one. With 8 colours
  // and level 0.5, scaled is 3.5: the index is 3, and becomes 4 where the threshold is below 0.5.
  // At level 1 the index is already the last, and the check on count keeps it inside the group.
  const double scaled = std::clamp(level, 0.0, 1.0) * (count - 1);
  int index = static_cast<int>(scaled);
  if (scaled - index > dither_threshold(x, y) && index < count - 1) ++index;
  return c8(first + index);
}

// A smooth hump: 1 at u = 0, 0 from |u| = 1 on.
double bump(double u) {
  // Beyond the ends the square below would grow again, so the cut is needed. Inside, the curve is
  // flat at the top and at both ends, so humps join their surroundings without a kink; at u = 0.5
  // it gives 0.75 squared, about 0.56.
  if (u <= -1 || u >= 1) return 0;
  const double v = 1 - u * u;
  return v * v;
}

void set_palette(IndexedImage& image) {
  using namespace colour;
  // Levels run from 0 to 63, the six bits that to_rgb() widens. The sky is two ramps, colours 1 to
  // 12 and 13 to 32, that shade() treats as one group of 32, so the second has to go on where the
  // first ends.
  image.ramp(kSky, 12, {0, 0, 6}, {3, 4, 17});
  image.ramp(kSky + 12, kSkyCount - 12, {4, 5, 18}, {16, 17, 34});
  image.ramp(kMoon, kMoonCount, {40, 41, 40}, {63, 63, 56});
  image.ramp(kStar, 4, {26, 28, 40}, {63, 63, 63});
  image.ramp(kFarHill, 4, {12, 14, 27}, {22, 25, 38});
  image.ramp(kNearHill, 4, {20, 23, 37}, {34, 37, 50});
  image.ramp(kSnow, 8, {16, 19, 34}, {38, 41, 53});
  image.ramp(kSnow + 8, kSnowCount - 8, {41, 44, 55}, {61, 62, 63});
  image.ramp(kPine, kPineCount, {0, 7, 6}, {12, 32, 18});
  image.ramp(kTrunk, 4, {12, 6, 3}, {26, 15, 8});
  image.ramp(kWood, 4, {18, 6, 5}, {36, 14, 10});
  image.ramp(kStone, 4, {18, 18, 24}, {34, 34, 40});
  image.ramp(kRoof, 4, {8, 6, 10}, {20, 14, 18});
  image.ramp(kWindow, kWindowCount, {46, 18, 2}, {63, 58, 30});
  image.set_colour(kFrame, 10, 5, 3);
  image.ramp(kDoor, 2, {16, 7, 3}, {25, 12, 6});
  // Unlike the other groups this one runs from light to dark, because draw_letter() counts its
  // colours from the top of a letter downwards.
  image.ramp(kText, kTextCount, {63, 60, 36}, {46, 26, 4});
  image.set_colour(kTextShadow, 0, 0, 4);
  image.set_colour(kCoal, 4, 4, 6);
  image.set_colour(kCarrot, 63, 30, 4);
  image.ramp(kScarf, 3, {34, 2, 4}, {60, 10, 12});
  image.set_colour(kHat, 5, 4, 8);
  // Red box, gold ribbon; blue box, white ribbon; green box, red ribbon.
  image.ramp(kPresent, 2, {40, 4, 6}, {56, 10, 12});
  image.ramp(kPresent + 2, 2, {52, 40, 6}, {63, 56, 20});
  image.ramp(kPresent + 4, 2, {8, 16, 44}, {16, 28, 58});
  image.ramp(kPresent + 6, 2, {48, 50, 56}, {63, 63, 63});
  image.ramp(kPresent + 8, 2, {6, 32, 12}, {12, 46, 20});
  image.ramp(kPresent + 10, 2, {44, 6, 8}, {60, 14, 14});
  image.ramp(kHalo, 3, {40, 34, 10}, {63, 58, 32});
  image.set_colour(kStarTop, 63, 63, 44);
  image.ramp(kSmoke, 4, {9, 10, 22}, {17, 18, 30});
  image.ramp(kWarmSnow, 4, {46, 44, 46}, {62, 54, 38});
  image.ramp(kHolly, 2, {2, 18, 8}, {6, 30, 12});
  image.set_colour(kBerry, 58, 6, 8);
  // The lights: each hue bright, half lit and dim, one after another.
  constexpr std::array<std::array<int, 3>, 5> hues = {
      {{63, 10, 8}, {63, 50, 6}, {10, 60, 16}, {18, 36, 63}, {60, 18, 54}}};
  // The 15 lights are five hues of three strengths. Light 4 is hue 4 / 3 = 1 at strength 4 % 3 =
  // 1: 63, 50, 6 times 0.55 rounds to 35, 28, 3. Strengths alternate so that turning the colours
  // makes a bulb flare and fade.
  constexpr std::array<double, 3> brightness = {1.0, 0.55, 0.22};
  for (int i = 0; i < kLightsCount; ++i) {
    const auto& hue = hues[static_cast<std::size_t>(i / 3)];
    const double b = brightness[static_cast<std::size_t>(i % 3)];
    const auto lit = [b](int v) { return static_cast<int>(std::lround(v * b)); };
    image.set_colour(c8(kLights + i), lit(hue[0]), lit(hue[1]), lit(hue[2]));
  }
}

constexpr double kMoonX = 50;
constexpr double kMoonY = 40;
constexpr double kMoonRadius = 14;
// A pixel is 1.2 times as tall as it is wide on the screen.
constexpr double kAspect = 1.2;
constexpr int kHorizon = 132;

// Distances are in pixel widths: ten rows count as 12, so that circles look round on the screen.
// The moon's radius of 14 therefore spans only about 11.7 rows each way.
double moon_distance(double x, double y) {
  const double dx = x - kMoonX;
  const double dy = (y - kMoonY) * kAspect;
  return std::sqrt(dx * dx + dy * dy);
}

void draw_sky(IndexedImage& image) {
  // No hill top lies below row 132, so going 30 rows further leaves no gap above the hills, which
  // cover the rest. Below the horizon height passes 1, and shade() clamps the level.
  for (int y = 0; y < kHorizon + 30; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const double height = static_cast<double>(y) / kHorizon;
      const double d = moon_distance(x + 0.5, y + 0.5) / 22.0;
      // The glow adds 0.42 at the moon's centre and half of that 22 pixel widths away.
      const double glow = 0.42 / (1 + d * d);
      image.set(x, y, shade(colour::kSky, colour::kSkyCount, height * height * 0.8 + glow, x, y));
    }
  }
}

// A star of 1 to 5 pixels, brighter in its centre.
void draw_star(IndexedImage& image, int x, int y, int size) {
  using colour::kStar;
  // Sizes 0 and 1 are a single pixel in two strengths. Size 2 adds four arms, and size 3 has
  // brighter arms and four faint tips beyond them, nine pixels in all.
  image.set(x, y, c8(kStar + std::min(size + 1, 3)));
  if (size < 2) return;
  const std::uint8_t arm = c8(kStar + size - 2);
  image.set(x - 1, y, arm);
  image.set(x + 1, y, arm);
  image.set(x, y - 1, arm);
  image.set(x, y + 1, arm);
  if (size < 3) return;
  image.set(x - 2, y, kStar);
  image.set(x + 2, y, kStar);
  image.set(x, y - 2, kStar);
  image.set(x, y + 2, kStar);
}

// The box around the greeting, whose letters and shadow take rows 8 to 22. Stars and flakes that
// would start in it are left out, so it must follow any move of the text.
bool in_title(int x, int y) { return x >= 64 && x < 256 && y >= 4 && y < 26; }

void draw_stars(IndexedImage& image) {
  Lcg random(20'261'224);
  for (int i = 0; i < 170; ++i) {
    const int x = random.below(image.width());
    const int y = random.below(kHorizon - 14);
    const int roll = random.below(100);
    // Of 100 rolls, 62 give the faintest star, 26 the next, 9 one with arms and 3 the largest. All
    // three numbers are drawn before the tests below, so that a skipped star does not shift those
    // after it.
    const int size = roll < 62 ? 0 : roll < 88 ? 1 : roll < 97 ? 2 : 3;
    if (moon_distance(x, y) < kMoonRadius + 10 || in_title(x, y)) continue;
    // Fewer and fainter stars near the horizon's haze.
    if (y > 90 && size > 0) continue;
    draw_star(image, x, y, size);
  }
}

void draw_moon(IndexedImage& image) {
  for (int y = 0; y < 70; ++y) {
    for (int x = 20; x < 80; ++x) {
      // dx and dy are in moon radii, with the rows stretched, so that the disc is simply r2 <= 1
      // and the seas can be placed in the same units.
      const double dx = (x + 0.5 - kMoonX) / kMoonRadius;
      const double dy = (y + 0.5 - kMoonY) * kAspect / kMoonRadius;
      const double r2 = dx * dx + dy * dy;
      if (r2 > 1) continue;
      // Lit from the upper left; the rim a little darker.
      double light = 0.75 - 0.25 * (dx + dy) - 0.25 * r2 * r2;
      // The moon's seas.
      const double seas[][3] = {
          {-0.3, -0.2, 0.32}, {0.25, 0.15, 0.3}, {-0.05, 0.45, 0.22}, {0.4, -0.35, 0.16}};
      // A sea is its centre and its radius in moon radii. It takes up to 0.3 off the light at its
      // centre and fades to nothing at its rim; where two overlap, both count.
      for (const auto& sea : seas) {
        const double sx = (dx - sea[0]) / sea[2];
        const double sy = (dy - sea[1]) / sea[2];
        light -= 0.3 * bump(std::sqrt(sx * sx + sy * sy));
      }
      image.set(x, y, shade(colour::kMoon, colour::kMoonCount, light, x, y));
    }
  }
}

// The skyline of a range of hills: a base height raised by humps.
struct Hump {
  double centre;
  double half_width;
  double height;
};

// Rows grow downwards, so raising the skyline means subtracting. Overlapping humps add up: at x =
// 95 the far hills get 9 from the hump centred there and about 1.8 from the one at 160, which puts
// the top near row 121 instead of 132.
template <std::size_t N>
double hill_top(const std::array<Hump, N>& humps, double base, double x) {
  double y = base;
  for (const Hump& h : humps) y -= h.height * bump((x - h.centre) / h.half_width);
  return y;
}

constexpr std::array<Hump, 6> kFarHumps = {
    {{10, 70, 14}, {95, 60, 9}, {160, 80, 16}, {240, 60, 10}, {300, 70, 18}, {200, 30, 5}}};
constexpr std::array<Hump, 5> kNearHumps = {
    {{40, 90, 14}, {140, 70, 6}, {215, 90, 12}, {300, 60, 8}, {110, 30, 3}}};

void draw_hills(IndexedImage& image) {
  for (int x = 0; x < image.width(); ++x) {
    const double far_top = hill_top(kFarHumps, kHorizon, x + 0.5);
    const double near_top = hill_top(kNearHumps, kHorizon + 16, x + 0.5);
    for (int y = 0; y < image.height(); ++y) {
      // The near range is tested first, so it hides the far one where both cover a pixel. Both
      // ranges are lightest along their skyline and darken downwards.
      if (y + 0.5 >= near_top) {
        image.set(x, y, shade(colour::kNearHill, 4, 0.9 - (y - near_top) / 30.0, x, y));
      } else if (y + 0.5 >= far_top) {
        image.set(x, y, shade(colour::kFarHill, 4, 0.85 - (y - far_top) / 14.0, x, y));
      }
    }
  }
  // Little dark pines along the far hills, and far windows.
  Lcg random(1225);
  for (int i = 0; i < 46; ++i) {
    const double x = random.below(image.width());
    const double top = hill_top(kFarHumps, kHorizon, x);
    const double near = hill_top(kNearHumps, kHorizon + 16, x);
    const double y = top + 2 + random.below(5);
    // A pine whose foot would stand on the near hills is dropped, as they are already painted and
    // it would seem to float in front. The height is drawn only after this test, so changing the
    // hills also changes the pines that follow.
    if (y + 1 >= near) continue;
    const double h = 4 + random.below(4);
    image.fill_triangle(x - h / 3, y, x + h / 3, y, x, y - h, colour::kPine);
  }
  for (const int x : {22, 27, 118, 196, 201, 288}) {
    const int y = static_cast<int>(hill_top(kFarHumps, kHorizon, x)) + 4;
    // The same test keeps a far window from shining through the near hills.
    if (y + 1 < hill_top(kNearHumps, kHorizon + 16, x)) image.set(x, y, c8(colour::kWindow + 6));
  }
}

constexpr int kGroundTop = kHorizon + 16;

// Snow from the near hills down to the bottom, lighter in front, with drifts.
void draw_ground(IndexedImage& image) {
  for (int y = kGroundTop - 20; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const double near_top = hill_top(kNearHumps, kHorizon + 16, x + 0.5);
      // Eight rows of the near hills stay visible above the snow. Their highest top is at row 134,
      // so the snow begins at about 142, well below the first row of the loop.
      if (y + 0.5 < near_top + 8) continue;
      const double depth = (y - kGroundTop) / static_cast<double>(image.height() - kGroundTop);
      // A product of two bumps is a rounded mound, here a light one around (70, 178) and a dark
      // hollow around (200, 186). Both fade to nothing at their edges, so the snow shows no seam.
      const double drift = 0.12 * bump((x - 70.0) / 90.0) * bump((y - 178.0) / 22.0) -
                           0.10 * bump((x - 200.0) / 60.0) * bump((y - 186.0) / 10.0);
      image.set(x, y, shade(colour::kSnow, colour::kSnowCount, 0.45 + 0.45 * depth + drift, x, y));
    }
  }
}

// A shadow cast to the right on the snow, away from the moon.
void darken_snow(IndexedImage& image, double cx, double cy, double rx, double ry, int levels) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y) {
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      const std::uint8_t c = image.at(x, y);
      // Only pixels that still have a snow colour are darkened, so things drawn before the shadow
      // keep theirs. Snow-coloured things are not spared: they have to be drawn after it.
      if (dx * dx + dy * dy > 1 || c < colour::kSnow || c >= colour::kSnow + colour::kSnowCount) continue;
      // All pixels drop by the same number of colours, which keeps the dither pattern. The lower
      // bound matters: 55 less 5 would be 50, a colour of the near hills, and so becomes 53.
      image.set(x, y, c8(std::max<int>(colour::kSnow, c - levels)));
    }
  }
}

// Warm light from a window on the snow in front of it.
void light_snow(IndexedImage& image, double cx, double cy, double rx, double ry) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y) {
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      const double r2 = dx * dx + dy * dy;
      const std::uint8_t c = image.at(x, y);
      if (r2 > 1 || c < colour::kSnow || c >= colour::kSnow + colour::kSnowCount) continue;
      const double level = 0.75 * (1 - r2);
      // The level is used twice, for whether a pixel turns warm and for how bright it then is, so
      // the pool thins out towards its edge. Warm pixels are no longer in the snow group, so a
      // second pool over them leaves them alone.
      if (level > dither_threshold(x, y)) image.set(x, y, shade(colour::kWarmSnow, 4, level, x, y));
    }
  }
}

// A string of lights hung from (x0, y) to (x1, y), sagging between hooks
// `span` pixels apart, one bulb every `gap` pixels. Neighbouring bulbs take
// neighbouring light colours, so that the lit ones run along the string.
int hang_lights(IndexedImage& image, int x0, int x1, int y, int span, int gap, int first_bulb) {
  int bulb = first_bulb;
  for (int x = x0; x <= x1; x += gap, ++bulb) {
    // u runs from -1 at one hook to 1 at the next, and the sag is 2 pixels halfway. With a span of
    // 10 and a gap of 3, bulbs at 0, 3, 6 and 9 hang 0, 2, 2 and 1 pixels low.
    const double u = static_cast<double>((x - x0) % span) / span * 2 - 1;
    const int sag = static_cast<int>(std::lround(2.0 * (1 - u * u)));
    // Colours count down as bulbs count up: bulb 0 takes 254, bulb 14 takes 240 and bulb 15 takes
    // 254 again. One step of the cycling shows bulb 1 in the colour that bulb 0 had, so the light
    // moves towards higher bulbs.
    const std::uint8_t c = c8(colour::kLights + colour::kLightsCount - 1 - bulb % colour::kLightsCount);
    image.set(x, y + sag, c);
    image.set(x, y + sag + 1, c);
  }
  // This is the number after the last bulb, which the next string can take to carry the sequence
  // on.
  return bulb;
}

void draw_window(IndexedImage& image, int x0, int y0, int w, int h, bool arched) {
  using colour::kWindow;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      // The glow is brightest in the middle of the width and 60 percent of the way down, and fades
      // in an ellipse around that point.
      const double dx = (x + 0.5 - (x0 + w / 2.0)) / (w / 2.0);
      const double dy = (y + 0.5 - (y0 + h * 0.6)) / (h / 1.5);
      image.set(x, y, shade(kWindow, colour::kWindowCount, 1.0 - 0.5 * (dx * dx + dy * dy), x, y));
    }
  }
  if (arched) {
    // The ellipse is centred on the window's top edge: its upper half forms the arch, its lower
    // half covers the top of the glow. The bar has to come after it.
    image.fill_ellipse(x0 + w / 2.0, y0, w / 2.0, w / 2.0, c8(kWindow + 5));
    image.line(x0 + w / 2, y0 - w / 2, x0 + w / 2, y0 + h - 1, colour::kFrame);
  } else {
    image.line(x0 + w / 2, y0, x0 + w / 2, y0 + h - 1, colour::kFrame);
    image.line(x0, y0 + h / 2, x0 + w - 1, y0 + h / 2, colour::kFrame);
  }
  // A little snow on the sill.
  image.fill_rect(x0 - 1, y0 + h, x0 + w + 1, y0 + h + 1, c8(colour::kSnow + 14));
}

// A gable roof over [x0, x1) whose eaves are at `eaves`, peak at `peak`:
// covered in snow, with a dark edge, snow lumps and icicles along the eaves.
void draw_roof(IndexedImage& image, int x0, int x1, int eaves, int peak) {
  const double mid = (x0 + x1) / 2.0;
  // The dark triangle is wider and reaches two rows lower than the snow painted over it, and what
  // remains uncovered is the roof's edge.
  image.fill_triangle(x0 - 5, eaves + 2, x1 + 5, eaves + 2, mid, peak - 1, c8(colour::kRoof + 1));
  image.fill_triangle(x0 - 4, eaves, x1 + 4, eaves, mid, peak, c8(colour::kSnow + 12));
  // The moon lights the left slope, the right one lies in shade.
  for (int y = peak; y <= eaves; ++y) {
    for (int x = static_cast<int>(mid); x < x1 + 5; ++x) {
      // Shade goes only to pixels of exactly the roof's snow colour. It must run before the lumps
      // are added, and a chimney's cap behind the roof stays bright because it has another snow
      // colour.
      if (image.at(x, y) == colour::kSnow + 12) image.set(x, y, c8(colour::kSnow + 9));
    }
  }
  for (int x = x0 - 4; x < x1 + 4; x += 5) {
    image.fill_ellipse(x + 2.5, eaves + 1, 3, 1.6, c8(x < mid ? colour::kSnow + 13 : colour::kSnow + 10));
  }
  // The seed comes from the roof's place, so that roofs differ but a roof keeps its icicles from
  // run to run.
  Lcg random(static_cast<std::uint32_t>(x0 * 31 + eaves));
  for (int x = x0 - 3; x < x1 + 3; x += 2 + random.below(3)) {
    image.line(x, eaves + 3, x, eaves + 3 + random.below(3), c8(colour::kSnow + 11));
  }
}

void draw_chimney(IndexedImage& image, int x, int top, int bottom, int smoke_seed) {
  image.fill_rect(x, top, x + 6, bottom, colour::kStone);
  image.fill_rect(x - 1, top - 2, x + 7, top, c8(colour::kSnow + 14));
  Lcg random(static_cast<std::uint32_t>(smoke_seed));
  double sx = x + 3;
  double sy = top - 5;
  for (int puff = 0; puff < 6; ++puff) {
    const double r = 1.5 + puff * 0.5;
    // Puffs take smoke colours 2, 2, 1, 1, 0, 0, fading into the sky as they rise, while their
    // radius grows from 1.5 to 4. Dividing the height by the aspect keeps them round.
    image.fill_ellipse(sx, sy, r, r / kAspect, c8(colour::kSmoke + std::max(0, 3 - puff / 2 - 1)));
    sx += 2.5 + random.unit() * 1.5;
    sy -= 3.5 + random.unit();
  }
}

void draw_wreath(IndexedImage& image, double cx, double cy) {
  image.fill_ellipse(cx, cy, 3.2, 2.8, c8(colour::kHolly + 1));
  // The hole is filled with the door's dark shade, not left open, so the wreath only looks right
  // on a door.
  image.fill_ellipse(cx, cy, 1.4, 1.2, c8(colour::kDoor));
  image.set(static_cast<int>(cx) - 2, static_cast<int>(cy), colour::kHolly);
  image.set(static_cast<int>(cx) + 1, static_cast<int>(cy) - 2, colour::kBerry);
  image.set(static_cast<int>(cx) - 1, static_cast<int>(cy) + 2, colour::kBerry);
  image.set(static_cast<int>(cx), static_cast<int>(cy) + 3, colour::kBerry);
}

// Rows grow downwards, so peak < wall_top < base, and x1 is the first column past the wall. wall
// is the first of at least three shades, since draw_house() also uses the two after it.
struct House {
  int x0, x1, wall_top, base, peak;
  std::uint8_t wall;
};

int draw_house(IndexedImage& image, const House& h, int first_bulb) {
  image.fill_rect(h.x0, h.wall_top, h.x1, h.base, c8(h.wall + 1));
  for (int x = h.x0 + 3; x < h.x1; x += 4) image.line(x, h.wall_top, x, h.base - 1, h.wall);
  image.fill_rect(h.x0, h.wall_top, h.x0 + 2, h.base, c8(h.wall + 2));  // the moonlit corner
  // The chimney comes before the roof, which then covers its foot.
  draw_chimney(image, h.x1 - 12, h.peak + 3, h.wall_top - 4, h.x0);
  draw_roof(image, h.x0, h.x1, h.wall_top, h.peak);
  // The door is 8 pixels wide and centred: a house from 88 to 124 has it from 102 to 110.
  const int door_x = h.x0 + (h.x1 - h.x0) / 2 - 4;
  image.fill_rect(door_x, h.base - 13, door_x + 8, h.base, colour::kDoor);
  image.fill_rect(door_x + 1, h.base - 12, door_x + 7, h.base, c8(colour::kDoor + 1));
  draw_wreath(image, door_x + 4, h.base - 8);
  draw_window(image, h.x0 + 4, h.wall_top + 5, 8, 8, false);
  draw_window(image, h.x1 - 12, h.wall_top + 5, 8, 8, false);
  // The pools of light lie centred below the windows and the door, and need the snow already
  // painted there.
  light_snow(image, h.x0 + 8, h.base + 6, 11, 4);
  light_snow(image, h.x1 - 8, h.base + 6, 11, 4);
  light_snow(image, door_x + 4, h.base + 3, 7, 3);
  // The string comes last so that it hangs in front of the eaves and icicles, 3 pixels past the
  // wall on both sides.
  return hang_lights(image, h.x0 - 3, h.x1 + 3, h.wall_top + 1, 10, 3, first_bulb);
}

void draw_church(IndexedImage& image) {
  const int x0 = 132;
  const int x1 = 168;
  const int wall_top = 131;
  const int base = 160;
  image.fill_rect(x0, wall_top, x1, base, c8(colour::kStone + 1));
  for (int y = wall_top + 3; y < base; y += 4) image.line(x0, y, x1 - 1, y, colour::kStone);
  draw_roof(image, x0, x1, wall_top, 117);
  // The tower, its spire and a cross.
  const int tx0 = 143;
  const int tx1 = 157;
  // The tower follows the nave's roof and so stands in front of it.
  image.fill_rect(tx0, 96, tx1, 132, c8(colour::kStone + 2));
  image.fill_rect(tx0, 96, tx0 + 2, 132, c8(colour::kStone + 3));
  image.fill_triangle(tx0 - 2, 97, tx1 + 2, 97, (tx0 + tx1) / 2.0, 64, c8(colour::kRoof + 2));
  // The left half of the spire is painted again in snow with the same tip, so only the right half
  // stays dark, away from the moon.
  image.fill_triangle(tx0 - 2, 97, (tx0 + tx1) / 2.0, 97, (tx0 + tx1) / 2.0, 64, c8(colour::kSnow + 11));
  image.fill_rect(tx0 - 3, 96, tx1 + 3, 98, c8(colour::kSnow + 13));
  image.line(150, 56, 150, 64, c8(colour::kHalo + 1));
  image.line(147, 59, 153, 59, c8(colour::kHalo + 1));
  draw_window(image, 147, 104, 6, 9, true);
  for (const int x : {x0 + 3, x1 - 9}) draw_window(image, x, wall_top + 7, 6, 12, true);
  image.fill_rect(146, base - 14, 154, base, colour::kDoor);
  image.fill_ellipse(150, base - 14, 4, 3, colour::kDoor);
  draw_window(image, 148, base - 12, 4, 6, false);
  light_snow(image, 150, base + 5, 12, 5);
}

constexpr double kTreeX = 258;
constexpr double kTreeTop = 36;

// The tree's tiers from the top: apex, bottom and half width at the bottom.
// Each tier hangs in front of the one below it.
struct Tier {
  double apex, bottom, half_width;
};
// The list runs from front to back, and tier_at() relies on that. Each apex after the first lies
// 14 to 24 rows above the bottom of the tier before it, so the tiers overlap and the tree has no
// gaps.
constexpr std::array<Tier, 5> kTiers = {
    {{kTreeTop, 66, 16}, {52, 92, 26}, {74, 120, 36}, {98, 148, 46}, {124, 178, 57}}};
constexpr double kScallop = 9;

// How far the bottom of a tier droops at x: scallops of needles.
double droop(double x) {
  // Adding 20 scallops keeps the argument of fmod from going negative across the tree's width,
  // where the remainder would change sign. The droop is 0 at x = 258 and 3 rows at 262.5, the
  // middle of a scallop, and repeats every 9 pixels.
  return 3.0 * bump(std::fmod(x - kTreeX + 20 * kScallop, kScallop) / (kScallop / 2) - 1);
}

double tier_half_width(const Tier& t, double y) {
  // Clamping gives width 0 above the apex and full width below the bottom. Halfway down the first
  // tier, u = 0.5 gives 16 * (0.375 + 0.03125) = 6.5, where straight sides would give 8.
  const double u = std::clamp((y - t.apex) / (t.bottom - t.apex), 0.0, 1.0);
  // Slightly concave sides, flaring at the bottom as branches do.
  return t.half_width * (0.75 * u + 0.25 * u * u * u);
}

// The frontmost tier that covers a point, or -1.
int tier_at(double x, double y) {
  // The first hit wins: (258, 60) lies in both the first and the second tier, and the result is 0,
  // the one in front.
  for (std::size_t i = 0; i < kTiers.size(); ++i) {
    const Tier& t = kTiers[i];
    if (y < t.apex || y > t.bottom + droop(x)) continue;
    if (std::abs(x - kTreeX) <= tier_half_width(t, std::min(y, t.bottom))) return static_cast<int>(i);
  }
  return -1;
}

void draw_tree(IndexedImage& image) {
  image.fill_rect(static_cast<int>(kTreeX) - 6, 176, static_cast<int>(kTreeX) + 6, 190,
                  c8(colour::kTrunk + 1));
  image.fill_rect(static_cast<int>(kTreeX) - 6, 176, static_cast<int>(kTreeX) - 3, 190,
                  c8(colour::kTrunk + 2));
  // The shadow follows the trunk, which is not snow-coloured and so stays as it is.
  darken_snow(image, kTreeX + 34, 191, 44, 6, 5);
  Lcg random(4242);
  for (int y = static_cast<int>(kTreeTop); y < 184; ++y) {
    for (int x = static_cast<int>(kTreeX) - 62; x < static_cast<int>(kTreeX) + 62; ++x) {
      const int tier = tier_at(x + 0.5, y + 0.5);
      if (tier < 0) continue;
      // Lighter towards the moon, darker to the right and in the shade of
      // the tier above.
      const double side = (x - kTreeX) / 60.0;
      // A number is drawn only for pixels inside the tree, from the same generator as the snow
      // below, so a change to a tier's shape also moves the snow on the branches.
      double level = 0.62 - 0.55 * side + 0.15 * (random.unit() - 0.5);
      if (tier > 0) {
        // below counts rows from the drooping hem of the tier above. The shade takes 0.5 right
        // under the hem, 0.25 five rows down and nothing from ten rows on, which sets the tiers
        // apart.
        const double below = y - (kTiers[static_cast<std::size_t>(tier) - 1].bottom + droop(x + 0.5));
        if (below < 10) level -= 0.5 * (1 - std::max(below, 0.0) / 10);
      }
      // Branch needles: short strokes of lighter and darker green.
      if ((x * 7 + y * 3) % 11 == 0) level += 0.25;
      // A pixel that meets both needle tests gets both changes and ends up 0.05 darker.
      if ((x * 5 + y * 9) % 13 == 0) level -= 0.3;
      image.set(x, y, shade(colour::kPine, colour::kPineCount, level, x, y));
    }
  }
  // Snow on the tips of the drooping branches, more on the moonlit side,
  // and flakes caught in the needles.
  for (const Tier& t : kTiers) {
    // One lump on the middle of each scallop.
    const double first = kTreeX + kScallop / 2 - kScallop * std::ceil(t.half_width / kScallop);
    // The lumps sit where droop() is deepest. For the first tier, 16 wide, they start at 258 + 4.5
    // - 18 = 244.5 and go on to 253.5, 262.5 and 271.5.
    for (double x = first; x <= kTreeX + t.half_width; x += kScallop) {
      const double side = (x - kTreeX) / t.half_width;
      // The chance to leave a lump out is 0.1 in the middle and up to 0.6 at the right edge; left
      // of side = -0.2 it is nil.
      if (random.unit() < 0.1 + 0.5 * side) continue;
      image.fill_ellipse(x, t.bottom + 1.5, 3.2, 1.2, c8(colour::kSnow + (side < 0 ? 15 : 12)));
      image.fill_ellipse(x - 0.5, t.bottom + 0.8, 2.0, 0.8, c8(colour::kSnow + (side < 0 ? 14 : 11)));
    }
    for (int i = 0; i < 16; ++i) {
      const double y = t.apex + (t.bottom - t.apex) * (0.3 + 0.7 * random.unit());
      const double half = tier_half_width(t, y);
      // Flakes fall on the left three quarters of the tier's width, the side towards the moon.
      const double x = kTreeX - half + random.unit() * half * 1.5;
      if (tier_at(x, y) >= 0) image.set(static_cast<int>(x), static_cast<int>(y), c8(colour::kSnow + 13));
    }
  }
}

// Garlands of lights across every tier, running down the tree.
void draw_tree_lights(IndexedImage& image) {
  int bulb = 0;
  for (std::size_t i = 0; i < kTiers.size(); ++i) {
    const Tier& t = kTiers[i];
    // Direction alternates from tier to tier, and a garland starts at 45 percent of the tier's
    // height and ends at 75, so the lights zigzag down the tree.
    const bool left_to_right = i % 2 == 0;
    const double y_left = t.apex + (t.bottom - t.apex) * (left_to_right ? 0.45 : 0.75);
    const double y_right = t.apex + (t.bottom - t.apex) * (left_to_right ? 0.75 : 0.45);
    for (double u = 0.05; u < 0.97; u += 0.09) {
      // u follows the order of the bulbs and s the place from left to right; on odd tiers they run
      // against each other. The steps from 0.05 to 0.95 give 11 bulbs a tier, and the count
      // carries on to the next.
      const double s = left_to_right ? u : 1 - u;
      const double y = y_left + (y_right - y_left) * s + 4.0 * s * (1 - s);
      const double half = tier_half_width(t, y) - 1;
      const double x = kTreeX - half + 2 * half * s;
      const std::uint8_t c = c8(colour::kLights + colour::kLightsCount - 1 - bulb % colour::kLightsCount);
      const int px = static_cast<int>(x);
      const int py = static_cast<int>(y);
      image.fill_rect(px, py - 1, px + 2, py + 2, c);
      image.set(px - 1, py, c);
      image.set(px + 2, py, c);
      ++bulb;
    }
  }
}

void draw_tree_star(IndexedImage& image) {
  const int x = static_cast<int>(kTreeX);
  const int y = static_cast<int>(kTreeTop) - 3;
  for (int d = 1; d <= 8; ++d) {
    const std::uint8_t c = c8(colour::kHalo + (d < 4 ? 2 : d < 7 ? 1 : 0));
    image.set(x, y - d, c);
    if (d <= 6) image.set(x, y + d, c);
    // The offsets are 1, 3, 4, 6, 7, 9, 10 and 12: the side rays reach further than the upright
    // ones and break into dots.
    image.set(x - d - d / 2, y, c);
    image.set(x + d + d / 2, y, c);
    if (d <= 4) {
      image.set(x - d, y - d, c);
      image.set(x + d, y - d, c);
      image.set(x - d, y + d, c);
      image.set(x + d, y + d, c);
    }
  }
  // The centre goes over the roots of the rays. Colour 255 lies just past the cycled range, so the
  // star holds still while the lights run.
  image.fill_ellipse(x + 0.5, y + 0.5, 2.6, 2.2, colour::kStarTop);
}

// box and ribbon are each the darker of two neighbouring shades. The ribbon goes over the box, and
// the row of snow goes last, over the lid and the foot of the bow.
void draw_present(IndexedImage& image, int x0, int y0, int w, int h, std::uint8_t box, std::uint8_t ribbon) {
  image.fill_rect(x0, y0, x0 + w, y0 + h, c8(box + 1));
  image.fill_rect(x0 + w - 3, y0, x0 + w, y0 + h, box);
  image.fill_rect(x0 + w / 2 - 1, y0, x0 + w / 2 + 1, y0 + h, c8(ribbon + 1));
  image.fill_rect(x0, y0 + h / 2 - 1, x0 + w, y0 + h / 2, ribbon);
  image.fill_ellipse(x0 + w / 2.0 - 2.5, y0 - 1, 2.5, 1.6, c8(ribbon + 1));
  image.fill_ellipse(x0 + w / 2.0 + 2.5, y0 - 1, 2.5, 1.6, ribbon);
  image.fill_rect(x0, y0, x0 + w, y0 + 1, c8(colour::kSnow + 15));
}

void draw_presents(IndexedImage& image) {
  using colour::kPresent;
  draw_present(image, 220, 180, 18, 12, kPresent, c8(kPresent + 2));
  draw_present(image, 276, 178, 20, 14, c8(kPresent + 4), c8(kPresent + 6));
  draw_present(image, 238, 185, 14, 9, c8(kPresent + 8), c8(kPresent + 10));
}

void draw_snowball(IndexedImage& image, double cx, double cy, double r) {
  for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y) {
    for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
      const double dx = (x + 0.5 - cx) / r;
      // Rows are stretched as for the moon, so a ball of radius 15 is 12.5 rows high each way. The
      // light comes from the upper left, and the rim is darker.
      const double dy = (y + 0.5 - cy) * kAspect / r;
      const double r2 = dx * dx + dy * dy;
      if (r2 > 1) continue;
      image.set(x, y, shade(colour::kSnow, colour::kSnowCount, 0.95 - 0.35 * (dx + dy) - 0.3 * r2, x, y));
    }
  }
}

void draw_snowman(IndexedImage& image) {
  constexpr double x = 52;
  // The shadow must come before the balls: they use snow colours, and darken_snow() would darken
  // them too.
  darken_snow(image, x + 20, 190, 26, 5, 5);
  draw_snowball(image, x, 178, 15);
  draw_snowball(image, x, 157, 11);
  draw_snowball(image, x, 141, 8);
  // Arms of twigs.
  image.line(43, 155, 28, 146, colour::kTrunk);
  image.line(31, 148, 27, 142, colour::kTrunk);
  image.line(61, 155, 76, 144, colour::kTrunk);
  image.line(73, 146, 77, 140, colour::kTrunk);
  // Hat, scarf, face and buttons.
  image.fill_rect(43, 132, 62, 134, colour::kHat);
  image.fill_rect(46, 120, 59, 132, colour::kHat);
  image.fill_rect(46, 129, 59, 131, c8(colour::kScarf + 2));
  image.fill_rect(44, 147, 61, 150, c8(colour::kScarf + 1));
  image.fill_rect(44, 147, 61, 148, c8(colour::kScarf + 2));
  image.fill_rect(55, 149, 59, 159, c8(colour::kScarf + 1));
  image.fill_rect(55, 158, 59, 159, colour::kScarf);
  image.set(49, 138, colour::kCoal);
  image.set(55, 138, colour::kCoal);
  image.fill_triangle(52, 140, 52, 142.5, 60, 141.5, colour::kCarrot);
  // The mouth's ends step inwards as they go down, (48, 144) and (49, 145) on the left, (56, 144)
  // and (55, 145) on the right, and the three coals on row 146 close the smile.
  for (const int y : {144, 145}) {
    image.set(48 + (y - 144), y, colour::kCoal);
    image.set(56 - (y - 144), y, colour::kCoal);
  }
  image.set(50, 146, colour::kCoal);
  image.set(52, 146, colour::kCoal);
  image.set(54, 146, colour::kCoal);
  for (const int y : {154, 160, 166, 175}) image.fill_rect(51, y, 53, y + 2, colour::kCoal);
}

// A small pixel font of 5 x 7 for the greeting.
constexpr std::string_view kGlyphRows[] = {
    "M...M|MM.MM|M.M.M|M.M.M|M...M|M...M|M...M",  // M
    "EEEEE|E....|E....|EEEE.|E....|E....|EEEEE",  // E
    "RRRR.|R...R|R...R|RRRR.|R.R..|R..R.|R...R",  // R
    "Y...Y|Y...Y|.Y.Y.|..Y..|..Y..|..Y..|..Y..",  // Y
    ".CCC.|C...C|C....|C....|C....|C...C|.CCC.",  // C
    "H...H|H...H|H...H|HHHHH|H...H|H...H|H...H",  // H
    ".III.|..I..|..I..|..I..|..I..|..I..|.III.",  // I
    ".SSS.|S...S|S....|.SSS.|....S|S...S|.SSS.",  // S
    "TTTTT|..T..|..T..|..T..|..T..|..T..|..T..",  // T
    ".AAA.|A...A|A...A|AAAAA|A...A|A...A|A...A",  // A
};
// A letter's place here is its place in kGlyphRows, so a new letter has to be added to both at the
// same position.
constexpr std::string_view kGlyphLetters = "MERYCHISTA";

void draw_letter(IndexedImage& image, char letter, int x0, int y0, int scale, bool shadow) {
  const auto index = kGlyphLetters.find(letter);
  // A space is not in the table: nothing is drawn, and the caller still moves on by one letter.
  if (index == std::string_view::npos) return;
  const std::string_view rows = kGlyphRows[index];
  for (int row = 0; row < 7; ++row) {
    for (int column = 0; column < 5; ++column) {
      // A row takes 6 characters, five pixels and a bar, so row 2 starts at 12. Any character
      // other than a dot is a filled pixel.
      if (rows[static_cast<std::size_t>(row * 6 + column)] == '.') continue;
      for (int dy = 0; dy < scale; ++dy) {
        const int y = y0 + row * scale + dy;
        const std::uint8_t c =
            shadow ? colour::kTextShadow
                   : c8(colour::kText + (row * scale + dy) * colour::kTextCount / (7 * scale));
        image.fill_rect(x0 + column * scale, y, x0 + (column + 1) * scale, y + 1, c);
      }
    }
  }
}

void draw_greeting(IndexedImage& image) {
  constexpr std::string_view kGreeting = "MERRY CHRISTMAS";
  constexpr int kScale = 2;
  constexpr int kAdvance = 6 * kScale;
  // The gap after the last letter does not count, or the text would sit off centre: 15 * 12 - 2 =
  // 178 pixels.
  const int width = static_cast<int>(kGreeting.size()) * kAdvance - kScale;
  const int x0 = (image.width() - width) / 2;
  constexpr int y0 = 8;
  // All shadows are drawn before the first letter, so that no shadow falls on a neighbouring
  // letter.
  for (const bool shadow : {true, false}) {
    for (std::size_t i = 0; i < kGreeting.size(); ++i) {
      const int offset = shadow ? 1 : 0;
      draw_letter(image, kGreeting[i], x0 + static_cast<int>(i) * kAdvance + offset, y0 + offset, kScale,
                  shadow);
    }
  }
}

// Flakes in the air, bigger ones in front.
void draw_falling_snow(IndexedImage& image) {
  Lcg random(1224);
  for (int i = 0; i < 260; ++i) {
    const int x = random.below(image.width());
    const int y = random.below(image.height());
    // Half of the flakes are single dim pixels, three in ten single bright ones, and two in ten
    // are two pixels square.
    const int kind = random.below(10);
    if (in_title(x, y)) continue;
    image.set(x, y, c8(colour::kSnow + (kind < 5 ? 11 : 15)));
    if (kind >= 8) {
      image.set(x + 1, y, c8(colour::kSnow + 13));
      image.set(x, y + 1, c8(colour::kSnow + 12));
      image.set(x + 1, y + 1, c8(colour::kSnow + 10));
    }
  }
}

}  // namespace

IndexedImage draw_closing_scene() {
  IndexedImage image(kSceneWidth, kSceneHeight);
  set_palette(image);
  draw_sky(image);
  draw_stars(image);
  draw_moon(image);
  draw_hills(image);
  draw_ground(image);
  int bulb = 0;
  draw_church(image);
  // The bulb count passes from house to house: the first hangs 15 bulbs and the second 13, so the
  // third starts at bulb 28.
  bulb = draw_house(image, {88, 124, 138, 160, 118, colour::kWood}, bulb);
  bulb = draw_house(image, {176, 208, 141, 162, 124, colour::kWood}, bulb);
  draw_house(image, {-6, 20, 142, 163, 126, colour::kStone}, bulb);
  draw_greeting(image);
  draw_snowman(image);
  draw_tree(image);
  draw_tree_lights(image);
  draw_tree_star(image);
  draw_presents(image);
  // Flakes come last, to fall in front of everything; they are snow-coloured, so a shadow or
  // window light drawn later could change them.
  draw_falling_snow(image);
  return image;
}

}  // namespace content
