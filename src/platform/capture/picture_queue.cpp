#include "platform/capture/picture_queue.h"

#include <utility>

namespace emu {

void PictureQueue::push(const RgbImage& picture) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < depth_ || closed_; });
  if (closed_) return;
  RgbImage slot;
  if (!spare_.empty()) {
    slot = std::move(spare_.back());
    spare_.pop_back();
  }
  slot.width = picture.width;
  slot.height = picture.height;
  slot.pixels.assign(picture.pixels.begin(), picture.pixels.end());
  waiting_.push_back(std::move(slot));
  changed_.notify_all();
}

bool PictureQueue::pop(RgbImage& picture) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !waiting_.empty() || closed_; });
  if (waiting_.empty()) return false;
  std::swap(picture, waiting_.front());
  spare_.push_back(std::move(waiting_.front()));
  waiting_.pop_front();
  changed_.notify_all();
  return true;
}

void PictureQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

}  // namespace emu
