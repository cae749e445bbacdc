#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/ffmpeg_handles.h"
#include "capture/monitor_picture.h"
#include "capture/video_writer.h"
#include "shared/display_frame.h"

namespace hosts {

// The video's frame rate, and its time base: one tick a frame.
inline constexpr AVRational kFrameRate = {kRefreshRateNumerator, kRefreshRateDenominator};
inline constexpr AVRational kFrameTime = {kRefreshRateDenominator, kRefreshRateNumerator};

// A run of a video's consecutive frames, encoded on its own: it begins with
// a key frame and shares no state with the runs before it, so that runs can
// be encoded side by side and their packets simply follow one another.
struct VideoSegment {
  std::int64_t first_frame = 0;  // the number of its first frame in the video
  std::vector<DisplayFrame> frames;
  std::vector<ffmpeg::Packet> packets;  // the encoded frames, in decoding order
};

// An H.264 encoder with the video's settings, for segments of at most
// `segment_frames` frames. On failure says why in `error`.
[[nodiscard]] ffmpeg::CodecContext open_h264_encoder(int segment_frames, std::string& error);

// Encodes segments one after another on the calling thread, each with a
// fresh encoder whose stream headers must equal `stream`'s.
class SegmentEncoder {
 public:
  SegmentEncoder(const AVCodecParameters& stream, int segment_frames)
      : stream_(stream), segment_frames_(segment_frames) {}

  // Fills `segment.packets` from `segment.frames`; gives up early, failing,
  // once `cancelled` is set.
  [[nodiscard]] bool encode(VideoSegment& segment, const std::atomic<bool>& cancelled, std::string& error);

 private:
  [[nodiscard]] bool prepare_picture(std::string& error);
  [[nodiscard]] bool same_headers(const AVCodecContext& codec) const;
  [[nodiscard]] bool encode_frame(AVCodecContext& codec, const DisplayFrame& frame, std::int64_t pts,
                                  VideoSegment& segment, std::string& error);

  const AVCodecParameters& stream_;
  int segment_frames_;
  MonitorScaler scaler_;
  files::RgbImage display_;
  files::RgbImage last_display_;
  bool have_picture_ = false;
  ffmpeg::Frame picture_;
  ffmpeg::Packet packet_;
};

}  // namespace hosts
