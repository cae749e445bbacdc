#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "output/pending_file.h"
#include "png/palette_image.h"

namespace hosts {

// Writes a run's exact pictures (8-bit palette PNGs) on a few threads: the
// emulated PC's thread hands in each picture with its pending file, a
// worker encodes it into the file, and at the end the written files are
// handed back, whole, to be named with the run's other outputs. At most two
// pictures a worker wait, which bounds the memory; their images are used
// again.
class PictureWriters {
 public:
  explicit PictureWriters(unsigned workers);
  // Stops the workers; the pictures not yet named are discarded.
  ~PictureWriters();
  PictureWriters(const PictureWriters&) = delete;
  PictureWriters& operator=(const PictureWriters&) = delete;

  // An image to draw the next picture in.
  [[nodiscard]] files::PaletteImage spare_image();
  // Queues `image` for `file` (made pending for it), the picture of
  // `retrace`; waits while too many wait.
  void write(files::PendingFile file, files::PaletteImage image, std::uint64_t retrace);
  // Waits for every picture; the written files go into `batch`. False with
  // the reason of the failed picture of the earliest retrace, if any failed.
  [[nodiscard]] bool finish(files::CommitBatch& batch, std::string& error);

 private:
  struct Picture {
    files::PendingFile file;
    files::PaletteImage image;
    std::uint64_t retrace = 0;
  };

  void work();
  void written(Picture& picture, bool succeeded, const std::string& error);

  std::size_t most_waiting_;
  std::mutex mutex_;
  std::condition_variable picture_waits_;  // for the workers
  std::condition_variable picture_done_;   // for the emulated PC's thread, the only one that waits on it
  std::deque<Picture> waiting_;
  std::size_t busy_ = 0;
  bool closed_ = false;
  std::vector<files::PaletteImage> spare_;
  std::vector<files::PendingFile> written_;
  bool failed_ = false;
  std::uint64_t failed_retrace_ = 0;
  std::string error_;
  std::vector<std::thread> workers_;  // last: they start after everything they use
};

}  // namespace hosts
