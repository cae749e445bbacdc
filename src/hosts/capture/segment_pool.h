#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/usable_cores.h"
#include "capture/video_segment.h"

namespace hosts {

// Encodes a video's segments on a few threads at once and hands them on in
// the video's order. The emulated PC's thread fills and submits the
// segments; the workers encode whichever waits first; each encoded segment
// is delivered as soon as all the segments before it have been. The bytes
// of a segment depend on its frames alone, so the number of workers changes
// how fast a video is made, never what it holds.
class SegmentPool {
 public:
  // Takes the encoded segments in order, one at a time; false if it cannot.
  using Deliver = std::function<bool(VideoSegment&, std::string& error)>;

  // `stop`, once not 0, fails the waits for the workers within 10 ms.
  SegmentPool(unsigned workers, const AVCodecParameters& stream, int segment_frames,
              const std::atomic<int>& stop, Deliver deliver);
  // Stops the workers, abandoning what is not yet delivered.
  ~SegmentPool();
  SegmentPool(const SegmentPool&) = delete;
  SegmentPool& operator=(const SegmentPool&) = delete;

  // An empty segment to fill, with the memory of a delivered one if any.
  [[nodiscard]] std::unique_ptr<VideoSegment> empty_segment();
  // Queues a filled segment; waits while two more segments than workers are
  // not yet delivered, which bounds the memory. False once a segment
  // has failed, with its reason.
  [[nodiscard]] bool submit(std::unique_ptr<VideoSegment> segment, std::string& error);
  // Waits until every submitted segment is delivered; false with the reason
  // of the first that failed.
  [[nodiscard]] bool finish(std::string& error);

 private:
  struct Slot {
    std::unique_ptr<VideoSegment> segment;
    bool taken = false;
    bool encoded = false;
  };

  void work(const AVCodecParameters& stream, int segment_frames);
  [[nodiscard]] VideoSegment* next_segment();
  void encoded(VideoSegment* segment, bool succeeded, const std::string& error);
  void deliver_in_order();
  void fail(const std::string& error);
  void stop();

  std::size_t most_waiting_;
  const std::atomic<int>& stop_;
  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> waiting_;  // submitted and not yet delivered, in the video's order
  std::vector<std::unique_ptr<VideoSegment>> spare_;
  bool closed_ = false;
  bool failed_ = false;
  std::string error_;
  std::atomic<bool> cancelled_{false};
  std::vector<std::thread> workers_;  // last: they start after everything they use
};

// The number of workers for a process that may run on `cores` processor
// cores: one a core, at least one and at most 64. Each costs about 45 MB
// (the encoder's pictures and the segments' displays), so the bound keeps a
// very large machine under 3 GB; below it, fewer workers than cores only
// leave cores idle.
[[nodiscard]] unsigned segment_workers(unsigned cores);

}  // namespace hosts
