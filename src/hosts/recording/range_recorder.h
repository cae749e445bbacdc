#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/sound_blaster.h"
#include "recording/render_process.h"
#include "shared/key_script.h"

namespace hosts {

// The window's recording hotkey. The first press marks the start of a range
// of retraces, the second its end (or the program's end does); the range
// is then made into a video after the fact: the session's keys up to its
// end go into a key script beside the screenshots, and kypsnow-record,
// in a process of its own at the lowest priority, replays them and writes
// the video next to it. The running demo does none of that work, so it
// loses no frame; and the video is exactly what the window showed.
class RangeRecorder {
 public:
  struct Setup {
    // Where the videos and their key scripts go.
    std::filesystem::path folder;
    // kypsnow-record: a path, or a name to look for on PATH.
    std::filesystem::path record_program;
    // The data file that the session's DOS opens, when it found one.
    std::optional<std::filesystem::path> data_file;
    machine::SoundCardKind card = machine::SoundCardKind::present;
  };
  // Each line for the user, without the program's name in front.
  using Say = std::function<void(const std::string& line)>;

  RangeRecorder(Setup setup, Say say);

  // The hotkey was pressed while the window showed `retrace`; `keys` gives
  // the session's key log, taken only when a range ends. `now` names the
  // files of a range that begins.
  void press(std::uint64_t retrace, const std::function<std::vector<ScriptKey>()>& keys, std::time_t now);
  // A range being marked when the program ended ends at its last retrace.
  void program_ended(std::uint64_t last_retrace, const std::vector<ScriptKey>& keys);
  [[nodiscard]] bool marking() const { return start_.has_value(); }
  [[nodiscard]] bool rendering() const { return !renders_.empty(); }

  // Passes on what the renders say and reports those that have ended; to
  // be called often, it never waits.
  void look_after_renders();
  // Waits until every render has ended, or until a signal arrives, which
  // ends them.
  void wait_for_renders(const std::atomic<int>& stop_signal);

 private:
  struct Render {
    std::unique_ptr<RenderProcess> process;
    std::filesystem::path video;
    std::filesystem::path script;
    std::uint64_t from = 0;
    std::uint64_t to = 0;
  };

  void begin(std::uint64_t retrace, std::time_t now);
  void end(std::uint64_t retrace, const std::vector<ScriptKey>& keys);
  // The command that makes the video of a range from its key script.
  [[nodiscard]] std::vector<std::string> record_arguments(const Render& render) const;
  void pass_on(Render& render);
  void report_end(Render& render, int status);

  Setup setup_;
  Say say_;
  std::optional<std::uint64_t> start_;
  std::filesystem::path video_;
  std::filesystem::path script_;
  std::vector<Render> renders_;
};

}  // namespace hosts
