#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "output/pending_file.h"

namespace files {

// Many outputs in one folder, made pending as PendingFile::create makes
// them, for a run that writes thousands of pictures: the folder's dead
// temporaries of all the names are removed in one look through it, where
// PendingFile::create looks through the whole folder for each file, and a
// new name costs two system calls (its lstat and the temporary's open). A
// name that is a symlink, or anything but a regular file, takes
// PendingFile::create's own way.
class PendingFolder {
 public:
  // For the files `names` in `folder`, which is there and writable
  // (prepare_output_folder).
  void open(const std::filesystem::path& folder, std::span<const std::string> names);
  // Makes `file` pending for `name` in the folder; on failure says why.
  [[nodiscard]] bool create(PendingFile& file, const std::string& name, std::string& error);

 private:
  std::filesystem::path folder_;
  std::uint64_t made_ = 0;  // tells this process's temporaries apart
};

}  // namespace files
