#pragma once

#include <cstdint>

namespace demo {

// The calls that the shell makes into the other subsystems. The running demo
// uses `Subsystems`; a test can put a recorder in its place to see the order
// of the calls, or a music start that fails.
class DemoParts {
 public:
  virtual ~DemoParts() = default;

  // Start-up.
  virtual void load_picture() = 0;
  virtual void text_init() = 0;
  // Reads the data file's card part, if it has one, and takes its lines,
  // credits and logo in place of the demo's own.
  virtual void load_card() = 0;
  // 0 when the music plays, 0xFFFF when it could not be started.
  virtual std::uint16_t music_start() = 0;

  // One pass of the frame loop.
  virtual void mix_if_due() = 0;
  virtual void render_logo() = 0;
  virtual void copy_logo_rows() = 0;
  virtual void snow_update() = 0;
  virtual void text_tick() = 0;
  virtual void snow_spawn() = 0;

  // Closing.
  virtual void music_stop() = 0;
  // Before the exit, after music_stop: waits, for a bounded time, until the
  // last transfer has completed and the card's handler is no longer in place.
  virtual void music_await_end() = 0;
};

inline constexpr std::uint16_t kMusicStarted = 0;
inline constexpr std::uint16_t kMusicFailed = 0xFFFF;

}  // namespace demo
