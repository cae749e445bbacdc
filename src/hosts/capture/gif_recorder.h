#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "output/pending_file.h"
#include "shared/display_frame.h"

namespace hosts {

// The shortest delay between GIF frames that browsers honour, in hundredths
// of a second: shorter ones are shown at a tenth of a second.
inline constexpr int kGifFrameDelay = 2;

// The GIF frame that shows at `tick` (counted from 0, kGifFrameDelay
// hundredths of a second each) is the display of this retrace, counted from
// 0 at the GIF's first retrace: the one on the screen at that moment.
[[nodiscard]] std::uint64_t gif_tick_retrace(std::uint64_t tick);

// An animated GIF of the display, looping, in the display's own pixels and
// exact colours. It shows at 50 frames a second the retrace that is on the
// screen at each moment, so its timing never drifts; a frame that shows
// the same picture as the one before only lengthens that one, and each frame
// holds just the rectangle that changed, with unchanged pixels transparent.
// The GIF has the size of its first retrace's display, 320x200 or 720x400;
// a graphics display in a text-sized GIF is doubled and centred, a text
// display in a graphics-sized one is reduced by leaving pixels out.
// The file appears under its name only when finish() succeeds.
class GifRecorder {
 public:
  class Impl;

  static std::unique_ptr<GifRecorder> open(const std::filesystem::path& path, std::string& error);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // The display at the next retrace.
  [[nodiscard]] bool add_retrace(const DisplayFrame& frame, std::string& error);
  [[nodiscard]] bool finish(std::string& error);
  // The same, the name given later with the rest of `batch`.
  [[nodiscard]] bool finish_into(files::CommitBatch& batch, std::string& error);

 private:
  explicit GifRecorder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hosts
