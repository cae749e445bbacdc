#include "capture/picture_writers.h"

#include <algorithm>
#include <utility>

#include "png/png_writer.h"

namespace hosts {

PictureWriters::PictureWriters(unsigned workers) : most_waiting_(2 * std::size_t{std::max(workers, 1u)}) {
  for (unsigned i = 0; i < std::max(workers, 1u); ++i) workers_.emplace_back(&PictureWriters::work, this);
}

PictureWriters::~PictureWriters() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting_.clear();
  }
  picture_waits_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

files::PaletteImage PictureWriters::spare_image() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  files::PaletteImage image = std::move(spare_.back());
  spare_.pop_back();
  return image;
}

void PictureWriters::write(files::PendingFile file, files::PaletteImage image, std::uint64_t retrace) {
  std::unique_lock lock(mutex_);
  picture_done_.wait(lock, [this] { return waiting_.size() < most_waiting_; });
  waiting_.push_back({std::move(file), std::move(image), retrace});
  // One worker is enough: waking them all for one picture costs more than
  // the picture when there are many.
  picture_waits_.notify_one();
}

bool PictureWriters::finish(files::CommitBatch& batch, std::string& error) {
  std::unique_lock lock(mutex_);
  picture_done_.wait(lock, [this] { return waiting_.empty() && busy_ == 0; });
  if (failed_) {
    error = error_;
    return false;
  }
  for (files::PendingFile& file : written_) batch.add(std::move(file));
  written_.clear();
  return true;
}

void PictureWriters::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    picture_waits_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
    if (closed_) return;
    Picture picture = std::move(waiting_.front());
    waiting_.pop_front();
    ++busy_;
    lock.unlock();
    const files::PngText texts[] = {files::retrace_text(picture.retrace)};
    std::string error;
    const bool succeeded = files::write_indexed_png_into(picture.file, picture.image, error, texts);
    lock.lock();
    written(picture, succeeded, error);
  }
}

void PictureWriters::written(Picture& picture, bool succeeded, const std::string& error) {
  --busy_;
  if (succeeded) {
    written_.push_back(std::move(picture.file));
  } else if (!failed_ || picture.retrace < failed_retrace_) {
    failed_ = true;
    failed_retrace_ = picture.retrace;
    error_ = error;
  }
  spare_.push_back(std::move(picture.image));
  picture_done_.notify_one();
}

}  // namespace hosts
