#include "capture/video_recorder.h"

#include "capture/video_module_loader.h"
#include "output/stop_signal.h"

namespace hosts {

std::unique_ptr<VideoRecorder> VideoRecorder::open(const std::filesystem::path& path,
                                                   machine::EmuTime first_frame, std::string& error,
                                                   const VideoEncoding& encoding) {
  if (!is_video_file_name(path)) {
    error = "cannot write " + path.string() + ": a video file's name ends in .mp4, .mov or .mkv";
    return nullptr;
  }
  const OpenVideoWriter open_writer = video_writer_entry(error);
  if (open_writer == nullptr) {
    error = "cannot write " + path.string() + ": " + error;
    return nullptr;
  }
  files::PendingFile file;
  if (!file.create(path, error)) return nullptr;
  const VideoWriterRequest request{file.temporary(), path, first_frame, encoding, &files::stop_signal()};
  std::unique_ptr<VideoWriter> writer(open_writer(&request, &error));
  if (!writer) return nullptr;
  return std::unique_ptr<VideoRecorder>(new VideoRecorder(std::move(file), std::move(writer)));
}

VideoRecorder::VideoRecorder(files::PendingFile file, std::unique_ptr<VideoWriter> writer)
    : file_(std::move(file)), writer_(std::move(writer)) {}

VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::add_frame(const DisplayFrame& display, std::string& error) {
  return writer_->add_frame(display, error);
}

void VideoRecorder::add_audio(machine::EmuTime first_sample, machine::EmuTime period,
                              std::span<const std::uint8_t> samples) {
  writer_->add_audio(first_sample, period, samples);
}

bool VideoRecorder::finish(machine::EmuTime end, std::string& error) {
  files::CommitBatch batch;
  return finish_into(end, batch, error) && batch.commit(error);
}

bool VideoRecorder::finish_into(machine::EmuTime end, files::CommitBatch& batch, std::string& error) {
  if (writer_->finish(end, error)) {
    batch.add(std::move(file_));
    return true;
  }
  file_.discard();
  return false;
}

std::uint64_t VideoRecorder::frames() const { return writer_->frames(); }

}  // namespace hosts
