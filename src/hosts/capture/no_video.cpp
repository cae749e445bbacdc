// The video recorder of a build without FFmpeg's libraries: it opens no
// file and says why, so that every program can still offer the option.
#include "capture/video_recorder.h"

namespace hosts {

class VideoRecorder::Impl {};

std::unique_ptr<VideoRecorder> VideoRecorder::open(const std::filesystem::path& path,
                                                   machine::EmuTime /*first_frame*/, std::string& error,
                                                   const VideoEncoding& /*encoding*/) {
  error =
      "cannot write " + path.string() + ": this build has no video (it was built without FFmpeg's libraries)";
  return nullptr;
}

VideoRecorder::VideoRecorder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::add_frame(const DisplayFrame& /*display*/, std::string& /*error*/) { return false; }
void VideoRecorder::add_audio(machine::EmuTime /*first_sample*/, machine::EmuTime /*period*/,
                              std::span<const std::uint8_t> /*samples*/) {}
bool VideoRecorder::finish(machine::EmuTime /*end*/, std::string& /*error*/) { return false; }
bool VideoRecorder::finish_into(machine::EmuTime /*end*/, files::CommitBatch& /*batch*/,
                                std::string& /*error*/) {
  return false;
}
std::uint64_t VideoRecorder::frames() const { return 0; }

}  // namespace hosts
