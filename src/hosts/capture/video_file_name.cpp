#include <algorithm>
#include <array>
#include <string>

#include "capture/video_recorder.h"

namespace hosts {

namespace {

// The containers that take H.264 with AAC as they are written.
constexpr std::array<const char*, 3> kVideoExtensions = {".mp4", ".mov", ".mkv"};

}  // namespace

bool is_video_file_name(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), extension) != kVideoExtensions.end();
}

}  // namespace hosts
