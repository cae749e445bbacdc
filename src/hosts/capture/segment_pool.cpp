#include "capture/segment_pool.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace hosts {

namespace {

// How often the wait for the last segments looks for a stop signal.
constexpr std::chrono::milliseconds kStopLook{10};

}  // namespace

SegmentPool::SegmentPool(unsigned workers, const AVCodecParameters& stream, int segment_frames,
                         const std::atomic<int>& stop, Deliver deliver)
    : most_waiting_(std::size_t{std::max(workers, 1u)} + 2), stop_(stop), deliver_(std::move(deliver)) {
  for (unsigned i = 0; i < std::max(workers, 1u); ++i)
    workers_.emplace_back(&SegmentPool::work, this, std::cref(stream), segment_frames);
}

SegmentPool::~SegmentPool() {
  cancelled_.store(true);
  stop();
}

std::unique_ptr<VideoSegment> SegmentPool::empty_segment() {
  std::lock_guard lock(mutex_);
  if (spare_.empty()) return std::make_unique<VideoSegment>();
  std::unique_ptr<VideoSegment> segment = std::move(spare_.back());
  spare_.pop_back();
  return segment;
}

bool SegmentPool::submit(std::unique_ptr<VideoSegment> segment, std::string& error) {
  std::unique_lock lock(mutex_);
  while (!changed_.wait_for(lock, kStopLook, [this] { return waiting_.size() < most_waiting_ || failed_; })) {
    if (stop_.load() != 0) fail("stopped by a signal");
  }
  if (failed_) {
    error = error_;
    return false;
  }
  waiting_.push_back({std::move(segment)});
  changed_.notify_all();
  return true;
}

bool SegmentPool::finish(std::string& error) {
  bool failed = false;
  {
    std::unique_lock lock(mutex_);
    // A signal that asks the program to stop ends the wait within a look.
    while (!changed_.wait_for(lock, kStopLook, [this] { return waiting_.empty() || failed_; })) {
      if (stop_.load() != 0) fail("stopped by a signal");
    }
    failed = failed_;
    if (failed) error = error_;
  }
  stop();
  return !failed;
}

void SegmentPool::stop() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void SegmentPool::work(const AVCodecParameters& stream, int segment_frames) {
  SegmentEncoder encoder(stream, segment_frames);
  while (VideoSegment* segment = next_segment()) {
    std::string error;
    const bool succeeded = encoder.encode(*segment, cancelled_, error);
    encoded(segment, succeeded, error);
  }
}

// The first segment no worker has taken; waits for one; nullptr once the
// pool is closed or a segment has failed.
VideoSegment* SegmentPool::next_segment() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (failed_) return nullptr;
    const auto free =
        std::find_if(waiting_.begin(), waiting_.end(), [](const Slot& slot) { return !slot.taken; });
    if (free != waiting_.end()) {
      free->taken = true;
      return free->segment.get();
    }
    if (closed_) return nullptr;
    changed_.wait(lock);
  }
}

void SegmentPool::encoded(VideoSegment* segment, bool succeeded, const std::string& error) {
  std::lock_guard lock(mutex_);
  if (!succeeded) fail(error);
  for (Slot& slot : waiting_) {
    if (slot.segment.get() == segment) slot.encoded = true;
  }
  deliver_in_order();
  changed_.notify_all();
}

// Called with the lock held, so that one segment is delivered at a time.
void SegmentPool::deliver_in_order() {
  while (!failed_ && !waiting_.empty() && waiting_.front().encoded) {
    std::unique_ptr<VideoSegment> segment = std::move(waiting_.front().segment);
    waiting_.pop_front();
    std::string error;
    if (!deliver_(*segment, error)) fail(error);
    segment->frames.clear();
    segment->packets.clear();
    spare_.push_back(std::move(segment));
  }
}

// Called with the lock held: the first failure is the one told; the other
// workers give up their segments.
void SegmentPool::fail(const std::string& error) {
  if (failed_) return;
  failed_ = true;
  error_ = error;
  cancelled_.store(true);
}

unsigned segment_workers(unsigned cores) { return std::clamp(cores, 1u, 64u); }

}  // namespace hosts
