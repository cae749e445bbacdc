#include "capture/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace hosts {

bool PendingFile::create(const std::filesystem::path& target, std::string& error) {
  discard();
  std::error_code ignored;
  if (std::filesystem::is_directory(target, ignored)) {
    error = "cannot write " + target.string() + ": it is a folder";
    return false;
  }
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // Appended piece by piece: GCC 12 at -O3 takes `"." + name` for an
  // overlapping copy (a false -Wrestrict alarm).
  std::string hidden_name = ".";
  hidden_name += target.filename().string();
  hidden_name += ".XXXXXX";
  std::string pattern = (folder / hidden_name).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot write " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  // Permissions as a file made by the user's programs normally gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  close(fd);
  target_ = target;
  temporary_ = pattern;
  return true;
}

bool PendingFile::commit(std::string& error) {
  std::error_code failure;
  std::filesystem::rename(temporary_, target_, failure);
  if (failure) {
    error = "cannot write " + target_.string() + ": " + failure.message();
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void PendingFile::discard() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  temporary_.clear();
}

}  // namespace hosts
