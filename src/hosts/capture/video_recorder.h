#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "capture/video_writer.h"
#include "devices/emu_time.h"
#include "output/pending_file.h"
#include "shared/display_frame.h"

namespace hosts {

// Whether a video file of this name can be written: .mp4, .mov or .mkv.
[[nodiscard]] bool is_video_file_name(const std::filesystem::path& path);

// A video of the display, one frame per retrace at the refresh rate, with the
// card's output as its sound: H.264 (Main profile, 4:2:0, BT.709) at the
// monitor picture's 1280x960, and AAC at 48 kHz. The audio track is there
// only when the card has played. The file appears under its name only when
// finish() succeeds. The encoding is the video module's (kypsnow-video.so),
// which open() loads with FFmpeg's libraries.
class VideoRecorder {
 public:
  // Opens the recorder for `path`; `first_frame` is the emulated time at which
  // the first frame's retrace begins. On failure says why in `error`.
  static std::unique_ptr<VideoRecorder> open(const std::filesystem::path& path, machine::EmuTime first_frame,
                                             std::string& error, const VideoEncoding& encoding = {});
  ~VideoRecorder();
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  // The next frame: the display as it stood at its retrace.
  [[nodiscard]] bool add_frame(const DisplayFrame& display, std::string& error);
  // A block of 8-bit unsigned mono samples that the card plays from emulated
  // time `first_sample` on, one each `period`.
  void add_audio(machine::EmuTime first_sample, machine::EmuTime period,
                 std::span<const std::uint8_t> samples);
  // Writes the file; `end` is the emulated time at which the frame after the
  // last one begins, where the sound ends too.
  [[nodiscard]] bool finish(machine::EmuTime end, std::string& error);
  // The same, the name given later with the rest of `batch`.
  [[nodiscard]] bool finish_into(machine::EmuTime end, files::CommitBatch& batch, std::string& error);
  [[nodiscard]] std::uint64_t frames() const;

 private:
  VideoRecorder(files::PendingFile file, std::unique_ptr<VideoWriter> writer);

  files::PendingFile file_;
  std::unique_ptr<VideoWriter> writer_;  // last: its workers stop before the file goes
};

}  // namespace hosts
