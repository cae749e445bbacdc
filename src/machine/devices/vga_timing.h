#pragma once

#include <cstdint>

#include "devices/emu_time.h"

// The timing of the VGA's 320x200 and 80x25 modes: a 25.175 MHz dot clock,
// 800 dots to a line and 449 lines to a frame, 70.086 frames a second.
//
// Frame k (k >= 1) begins when its vertical retrace begins. Bit 3 of the
// input status port reads 1 only for the first few microseconds of that
// retrace. A real card holds it for two lines (64 us); ours is shorter than
// the cheapest loop that the demo runs between two checks (a port read and a
// key poll), so every loop that waits for the retrace runs exactly once per
// frame, however little work it does.
namespace machine::vga_timing {

inline constexpr std::int64_t kDotClockHz = 25'175'000;
inline constexpr std::int64_t kDotsPerLine = 800;
inline constexpr std::int64_t kLinesPerFrame = 449;
inline constexpr std::int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
// Lines from the start of the retrace to the first displayed line, and the
// number of displayed lines (200 double-scanned, or 400 in text mode).
inline constexpr std::int64_t kLinesBeforeDisplay = 37;
inline constexpr std::int64_t kDisplayedLines = 400;
inline constexpr std::int64_t kDisplayedDots = 640;
inline constexpr EmuTime kRetraceIndication = 4 * kMicrosecond;

// The number of the last frame begun at time t (0 before the first retrace).
[[nodiscard]] std::uint64_t frame_at(EmuTime t);

// The first nanosecond of frame k's retrace.
[[nodiscard]] EmuTime retrace_start(std::uint64_t k);

// Bit 3 of port 3DAh: a retrace is in progress.
[[nodiscard]] bool in_retrace(EmuTime t);

// Bit 0 of port 3DAh: the beam is in a horizontal or vertical blank.
[[nodiscard]] bool display_disabled(EmuTime t);

}  // namespace machine::vga_timing
