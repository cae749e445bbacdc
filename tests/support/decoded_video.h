#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shared/display_frame.h"

namespace test {

// A video file as FFmpeg's own demuxer and decoders read it.
struct DecodedVideo {
  int width = 0;
  int height = 0;
  int rate_numerator = 0;  // the video stream's frame rate
  int rate_denominator = 0;
  std::string codec;
  std::vector<files::RgbImage> frames;  // in presentation order, as RGB
  bool has_audio = false;
  int audio_rate = 0;
  std::vector<float> audio;  // mono, from the start of the presentation
};

// Decodes `path`; on failure returns false with the reason in `error`.
bool decode_video(const std::filesystem::path& path, DecodedVideo& video, std::string& error);

// Peak signal-to-noise ratio of two RGB pictures of one size, in dB: over
// all three colours, and over the brightness (BT.709) alone.
double psnr(const files::RgbImage& a, const files::RgbImage& b);
double luma_psnr(const files::RgbImage& a, const files::RgbImage& b);

}  // namespace test
