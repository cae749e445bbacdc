#pragma once

#include <memory>
#include <string>

#include "capture/video_writer.h"

namespace hosts {

// The video writer made with FFmpeg's libraries: H.264 (Main profile, 4:2:0,
// BT.709) at the monitor picture's 1280x960, one frame per retrace at the
// refresh rate, and AAC at 48 kHz, the sound track there only when the card
// has played. None, with `error` saying why, when this FFmpeg cannot encode
// H.264 or the spool cannot be made.
[[nodiscard]] std::unique_ptr<VideoWriter> open_ffmpeg_video_writer(const VideoWriterRequest& request,
                                                                    std::string& error);

}  // namespace hosts
