#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "devices/emu_time.h"
#include "shared/display_frame.h"

namespace hosts {

// The exact refresh rate of the VGA's 320x200 and text modes, 25,175,000 /
// (800 x 449) frames a second, as a fraction in lowest terms.
inline constexpr int kRefreshRateNumerator = 125'875;
inline constexpr int kRefreshRateDenominator = 1'796;

// How a video is encoded: in segments of `segment_frames` frames, each
// beginning with a key frame and encoded on its own, by `workers` threads
// side by side (0: one a processor core the process may use, at most 64).
// The file's bytes depend on the segment length, never on the number of
// workers.
struct VideoEncoding {
  int segment_frames = 140;  // two seconds: a key frame for seeking every two seconds
  unsigned workers = 0;
};

// What a video writer is asked to make.
struct VideoWriterRequest {
  std::filesystem::path file;        // where the bytes go: the output's pending temporary
  std::filesystem::path name;        // the output's name: its ending picks the container, messages name it
  machine::EmuTime first_frame = 0;  // when the first frame's retrace begins
  VideoEncoding encoding;
  // Not 0 once the process has been asked to stop: the writer then gives up
  // within about 10 ms of work.
  const std::atomic<int>* stop = nullptr;
};

// The encoder and container writer behind VideoRecorder. It lives in a
// module of its own, kypsnow-video.so, with FFmpeg's libraries, so that only
// a run that writes a video loads them (they are 121 of the 137 libraries
// the recorder would otherwise map at every start).
class VideoWriter {
 public:
  virtual ~VideoWriter() = default;
  // The next frame: the display as it stood at its retrace.
  [[nodiscard]] virtual bool add_frame(const DisplayFrame& display, std::string& error) = 0;
  // A block of 8-bit unsigned mono samples that the card plays from emulated
  // time `first_sample` on, one each `period`.
  virtual void add_audio(machine::EmuTime first_sample, machine::EmuTime period,
                         std::span<const std::uint8_t> samples) = 0;
  // Writes the whole file; `end` is the emulated time at which the frame
  // after the last one begins, where the sound ends too.
  [[nodiscard]] virtual bool finish(machine::EmuTime end, std::string& error) = 0;
  [[nodiscard]] virtual std::uint64_t frames() const = 0;
};

// The module's one entry point, by this name: a new writer for `request`
// (owned by the caller), or none with `error` saying why. The number in the
// name changes with the interface, so that a module of another build is
// refused rather than called wrongly.
inline constexpr const char* kVideoWriterEntry = "kypsnow_open_video_writer_1";
using OpenVideoWriter = VideoWriter* (*)(const VideoWriterRequest* request, std::string* error);

}  // namespace hosts
