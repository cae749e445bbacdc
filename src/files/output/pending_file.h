#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "output/output_target.h"

namespace files {

// An output file that appears under its name only when it is complete: it is
// written under a hidden temporary name and given its name at the end, so
// that a failed or interrupted run leaves no partial file behind and an
// older file of that name stays until the new one is whole. The temporary
// lies beside a file (and is renamed onto it); for a stream (a FIFO,
// /dev/stdout) it lies in the temporary folder, and its bytes are written
// into the stream at the end. Once the process has been asked to stop
// (stop_signal()), nothing is given its name any more.
//
// The temporary is named ".NAME.kypsnow-PID.XXXXXX", NAME cut short where
// the whole would not fit the folder's longest name; making one removes
// those that a process no longer running left for the same name (killed
// by SIGKILL, or by a power cut). A file that replaces another keeps the
// old one's permissions (and its owner and group, where the system lets
// it). The null device stages nothing: it keeps no byte anyway. Other
// streams stage in TMPDIR (or /tmp), so that the reader gets the bytes of
// a whole run or none; a TMPDIR that is not a writable folder is refused
// with its reason rather than passed over.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // The temporary file goes with the move; the moved-from one has none.
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;

  // Creates the temporary file; on failure says why in `error`.
  [[nodiscard]] bool create(const std::filesystem::path& target, std::string& error);
  // Where to write while the file is pending.
  [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }
  // Gives the finished file its name.
  [[nodiscard]] bool commit(std::string& error);
  // The name it is to have.
  [[nodiscard]] const std::filesystem::path& name() const { return name_; }
  // Whether its bytes go into a stream rather than a file that is renamed.
  [[nodiscard]] bool is_stream() const { return target_.kind == OutputTarget::Kind::stream; }
  // Removes the temporary file, if any.
  void discard();

 private:
  [[nodiscard]] bool write_into_stream(std::string& error);
  // Takes a temporary file made for `target` by a PendingFolder.
  void adopt(const std::filesystem::path& name, const OutputTarget& target,
             const std::filesystem::path& temporary);
  friend class CommitBatch;
  friend class PendingFolder;

  std::filesystem::path name_;
  OutputTarget target_;
  std::filesystem::path temporary_;
  // Whether temporary_ is a file of its own (not the null device).
  bool staged_ = false;
};

// The finished outputs of one run, given their names together, so that a
// signal leaves either all of them or none: the streams' bytes are written
// first (a FIFO's writing waits for its reader, and a signal must be able to
// end that wait), then the files are renamed with the stop signals held
// back, so that a signal comes before every rename or after the last one.
// A rename that fails undoes the ones before it: each file it replaced is
// kept under a hidden second name (a hard link) until every rename is done.
// What is not committed is discarded with the batch.
class CommitBatch {
 public:
  // Takes a finished file, to be named at commit().
  void add(PendingFile&& file);
  // Takes every file of another batch.
  void add(CommitBatch&& other);
  [[nodiscard]] bool empty() const { return files_.empty(); }
  // Names them all; false with the first failure's reason, and then no
  // file that was still pending is named.
  [[nodiscard]] bool commit(std::string& error);

 private:
  std::vector<PendingFile> files_;
};

// Writes `bytes` as the whole file at `path`, through a PendingFile; false
// with `error` as "cannot write PATH: why".
[[nodiscard]] bool write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                    std::string& error);

}  // namespace files
