#pragma once

#include "shell/demo_parts.h"
#include "shell/program.h"

namespace demo {

inline constexpr std::uint16_t kStartRateIndex = 1;
inline constexpr std::uint8_t kPitchStep = 5;
inline constexpr std::uint8_t kRollStep = 4;
inline constexpr std::uint8_t kYawStep = 3;
inline constexpr std::uint16_t kShadeRange = 64;
inline constexpr std::uint8_t kShadeBase = 64;
inline constexpr std::uint8_t kTextBaseColour = 176;

// The spin steps and shading values; with shading on, every face is shaded.
void give_logo_its_starting_values(LogoState& logo, std::uint8_t shading_on);

// The program's entry: lays out memory, asks the setup questions, gives the
// subsystems their starting values, loads and starts everything, and hands
// over to the frame loop (or, when the music fails, to the closing text).
[[noreturn]] void start_up(Program& program, DemoParts& parts);

// Runs the demo from a fresh state on the given platform; returns the exit code.
int run_demo(machine::Platform& platform);

}  // namespace demo
