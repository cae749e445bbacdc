#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/display_frame.h"

namespace emu {

// Hands pictures from the emulated PC's thread to one worker thread that
// turns them into video in their order, so that emulation and encoding
// overlap. At most `depth` pictures wait; the buffers are used again.
class PictureQueue {
 public:
  explicit PictureQueue(std::size_t depth) : depth_(depth) {}

  // Copies `picture` in; waits while the queue is full.
  void push(const RgbImage& picture);
  // The next picture, swapped into `picture`; waits while the queue is
  // empty. False once the queue is closed and empty.
  [[nodiscard]] bool pop(RgbImage& picture);
  // No more pictures will come.
  void close();

 private:
  std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<RgbImage> waiting_;
  std::vector<RgbImage> spare_;
  bool closed_ = false;
};

}  // namespace emu
