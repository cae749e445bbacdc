#pragma once

#include <array>
#include <cstdint>

namespace kyp {

inline constexpr int kLogoFaceCount = 37;

// The logo renderer's state. Start-up gives it its spin steps, its shading
// values, and, when shading is on, clears the fixed face colours.
struct LogoState {
  std::uint8_t pitch_step = 0;  // added to the angles every frame, 256 to a turn
  std::uint8_t roll_step = 0;
  std::uint8_t yaw_step = 0;
  std::int16_t shade_range = 0;
  std::int16_t shade_base = 0;
  // 0: the face is shaded; otherwise the colour the face is always drawn in.
  std::array<std::uint8_t, kLogoFaceCount> fixed_colours{};
};

// Turns, shades and draws the logo and updates its band of LogoFrame.
void render_logo(LogoState& logo);
// Copies the band recorded by render_logo from LogoFrame to the screen.
void copy_logo_rows(LogoState& logo);

}  // namespace kyp
