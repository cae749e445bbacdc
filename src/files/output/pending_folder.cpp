/*
 * Makes temporaries for many files of one folder with names counted up from made_ instead of drawn
 * by mkstemp(). open() must come first, as it sets the folder that create() joins each name to.
 * create() then hands the temporary to the PendingFile through adopt(), and from there it is
 * committed or discarded like any other.
 */
#include "output/pending_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/file_permissions.h"
#include "output/temporary_name.h"

namespace files {

namespace {

constexpr std::size_t kUniqueLength = 6;
constexpr int kMostTries = 100;

// The six characters of the `n`th temporary, as mkstemp's are: letters and digits.
void write_unique(std::string& pattern, std::uint64_t n) {
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Writes base 62 from the last character backwards over the pattern's six X: n = 63 gives
  // "000011".
  for (std::size_t i = 0; i < kUniqueLength; ++i) {
    pattern[pattern.size() - 1 - i] = kDigits[n % kDigits.size()];
    n /= kDigits.size();
  }
}

}  // namespace

void PendingFolder::open(const std::filesystem::path& folder, std::span<const std::string> names) {
  folder_ = folder;
  remove_dead_temporaries(folder, names);
}

bool PendingFolder::create(PendingFile& file, const std::string& name, std::string& error) {
  const std::filesystem::path path = folder_ / name;
  struct stat old {};
  const bool replaces = lstat(path.c_str(), &old) == 0;
  if ((replaces && !S_ISREG(old.st_mode)) || (!replaces && errno != ENOENT)) return file.create(path, error);
  file.discard();
  std::string pattern = temporary_pattern(folder_, name);
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kMostTries; ++attempt) {
    // The counter moves on even when a name is taken, so later files do not try that name again.
    write_unique(pattern, made_++);
    // A new file's mode is 0666 less the umask, as the open makes it.
    fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  if (replaces) give_permissions(fd, &old);
  ::close(fd);
  // The kind stays at its default, `file`, so commit() will rename.
  OutputTarget target;
  target.path = path;
  target.exists = replaces;
  file.adopt(path, target, pattern);
  return true;
}

}  // namespace files
