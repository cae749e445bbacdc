#pragma once

#include <filesystem>
#include <string>

namespace hosts {

// An output file that appears under its name only when it is complete: it is
// written under a hidden temporary name in the same folder and renamed at the
// end, so that a failed or interrupted run leaves no partial file behind and
// an older file of that name stays until the new one is whole.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file; on failure says why in `error`.
  [[nodiscard]] bool create(const std::filesystem::path& target, std::string& error);
  // Where to write while the file is pending.
  [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }
  // Gives the finished file its name.
  [[nodiscard]] bool commit(std::string& error);
  // Removes the temporary file, if any.
  void discard();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
};

}  // namespace hosts
