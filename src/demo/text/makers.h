#pragma once

#include <array>
#include <string_view>

namespace demo {

// Who made the demo: the one table from which both the text lines and the
// credits screen name the makers, so that the two always agree. A text line
// gives a maker's first role ("CODE: @FROSTBYTE@"), the credits screen both
// ("Code and snowfall: Frostbyte").
struct Maker {
  std::string_view handle;
  std::string_view first_role;
  std::string_view second_role;
};

inline constexpr std::array<Maker, 4> kMakers = {{
    {"Frostbyte", "code", "snowfall"},
    {"Polygonia", "logo", "closing picture"},
    {"Jinglebit", "music", "sound"},
    {"Pixelmoose", "font", "colours"},
}};

}  // namespace demo
