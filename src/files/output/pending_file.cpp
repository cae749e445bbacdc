/*
 * Turns finished bytes into outputs in two steps: create() resolves the target and makes a
 * temporary, the caller writes to temporary() by path, and commit() renames that onto the target
 * or copies it into the stream. An empty temporary_ means nothing is pending, which is what lets
 * discard() run again from the destructor without harm. CommitBatch drives the same commit() over
 * many files and adds the undoing, while write_whole_file() runs the whole sequence for one
 * buffer. The stop flag is read before a commit and between the chunks of a stream.
 */
#include "output/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>

#include "output/file_permissions.h"
#include "output/stop_signal.h"
#include "output/temporary_name.h"

namespace files {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

std::string cannot(const std::filesystem::path& name, const std::string& why) {
  return "cannot write " + name.string() + ": " + why;
}

bool stop_asked() { return stop_signal().load() != 0; }

// Writes all of `bytes` to `fd`; a signal that asks to stop ends it.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size, int& error_number) {
  // write() may take fewer bytes than offered: if 4096 of 65536 go out, the loop goes on with the
  // remaining 61440. A size of 0 succeeds without a call.
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      // An interrupted write is repeated unless the signal was one that asks to stop; then EINTR
      // is handed back as a failure.
      if (errno == EINTR && !stop_asked()) continue;
      error_number = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Owns one descriptor and closes it at the end of the scope; a negative number means it owns none.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it, and says whether the last writes reached the file.
  bool close() {
    const int fd = fd_;
    // Given up before the close, so that the destructor cannot close the same number a second
    // time, when it may already belong to another open file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : name_(std::move(other.name_)),
      target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      staged_(other.staged_) {
  // A moved-from path has no promised value. Were it left filled, the other object's destructor
  // would remove the file that now belongs to this one.
  other.temporary_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    discard();
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    staged_ = other.staged_;
    other.temporary_.clear();
  }
  return *this;
}

namespace {

// The folder in which a stream's bytes wait: TMPDIR, or /tmp when it is
// not set; none, with the reason, when TMPDIR is set to no writable folder
// (the temporary is not to land wherever the process happens to be).
std::optional<std::filesystem::path> staging_folder(const std::filesystem::path& name, std::string& error) {
  const char* set = std::getenv("TMPDIR");
  // A TMPDIR set to an empty string counts as not set.
  const std::filesystem::path folder = set != nullptr && set[0] != '\0' ? set : "/tmp";
  struct stat info {};
  std::string why;
  if (stat(folder.c_str(), &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISDIR(info.st_mode)) {
    why = "it is not a folder";
  } else if (access(folder.c_str(), W_OK | X_OK) != 0) {
    why = std::strerror(errno);
  } else {
    return folder;
  }
  error = cannot(name, "a stream's bytes wait in TMPDIR until the run is whole, and " + folder.string() +
                           " cannot take them: " + why);
  return std::nullopt;
}

}  // namespace

bool PendingFile::create(const std::filesystem::path& target, std::string& error) {
  // Done first, so that a create() that fails leaves no earlier temporary pending.
  discard();
  const auto found = find_output(target, error);
  if (!found) return false;
  name_ = target;
  target_ = *found;
  if (found->null_device) {
    // Nothing to keep and nothing to name: the bytes go straight in.
    temporary_ = "/dev/null";
    staged_ = false;
    return true;
  }
  const bool stream = found->kind == OutputTarget::Kind::stream;
  std::filesystem::path folder = found->path.has_parent_path() ? found->path.parent_path() : ".";
  if (stream) {
    const auto staging = staging_folder(target, error);
    if (!staging) return false;
    folder = *staging;
  }
  // Streams share one fixed name, as their own may be a device path; files use their own name, so
  // their temporaries lie in the target's folder, where a rename stays within one file system.
  const std::string name = stream ? std::string("kypsnow-output") : found->path.filename().string();
  remove_dead_temporaries(folder, name);
  std::string pattern = temporary_pattern(folder, name);
  // mkstemp() fills in the six X in place, so `pattern` holds the real path afterwards.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = cannot(target, std::strerror(errno));
    return false;
  }
  struct stat old {};
  const bool replaces =
      found->kind == OutputTarget::Kind::file && stat(found->path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // mkstemp() makes the file with mode 0600, so its permissions have to be set here; a null
  // pointer stands for no old file.
  give_permissions(fd, replaces ? &old : nullptr);
  close(fd);
  temporary_ = pattern;
  staged_ = true;
  return true;
}

// Overwrites temporary_ without removing what it named, so the caller has to discard() first, as
// PendingFolder::create does.
void PendingFile::adopt(const std::filesystem::path& name, const OutputTarget& target,
                        const std::filesystem::path& temporary) {
  name_ = name;
  target_ = target;
  temporary_ = temporary;
  staged_ = true;
}

bool PendingFile::commit(std::string& error) {
  if (stop_asked()) {
    error = cannot(name_, "stopped by a signal");
    discard();
    return false;
  }
  if (!staged_) {
    temporary_.clear();
    return true;
  }
  if (target_.kind == OutputTarget::Kind::stream) {
    const bool written = write_into_stream(error);
    // The temporary goes whether or not the stream took all the bytes.
    discard();
    return written;
  }
  if (std::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    error = cannot(name_, std::strerror(errno));
    discard();
    return false;
  }
  // The temporary's name is gone after the rename; clearing it leaves discard() nothing to remove.
  temporary_.clear();
  return true;
}

// Copies the finished bytes into the stream, a chunk at a time, so that a
// signal ends it soon.
bool PendingFile::write_into_stream(std::string& error) {
  Descriptor from(open(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.get() < 0) {
    error = cannot(name_, std::string("its temporary file: ") + std::strerror(errno));
    return false;
  }
  // A descriptor the process already had is written to directly and stays open; only one opened
  // here is handed to `opened` and closed.
  int fd = target_.descriptor;
  Descriptor opened(-1);
  if (fd < 0) {
    // A FIFO's open waits for a reader; a signal ends the wait.
    do {
      fd = open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR && !stop_asked());
    if (fd < 0) {
      error = cannot(name_, stop_asked() ? "stopped by a signal" : std::strerror(errno));
      return false;
    }
    opened.reset(fd);
  }
  std::array<std::uint8_t, kCopyChunk> chunk{};
  int error_number = 0;
  // A temporary of 150000 bytes goes out as 65536, 65536 and 18928 bytes, and the read that
  // returns 0 ends the loop.
  for (;;) {
    if (stop_asked()) {
      error = cannot(name_, "stopped by a signal");
      return false;
    }
    const ssize_t got = read(from.get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = cannot(name_, std::string("its temporary file: ") + std::strerror(errno));
      return false;
    }
    if (got == 0) break;
    if (!write_all(fd, chunk.data(), static_cast<std::size_t>(got), error_number)) {
      error = cannot(name_, stop_asked() ? "stopped by a signal" : std::strerror(error_number));
      return false;
    }
  }
  if (opened.get() >= 0 && !opened.close()) {
    error = cannot(name_, std::strerror(errno));
    return false;
  }
  return true;
}

void PendingFile::discard() {
  if (temporary_.empty()) return;
  // An unstaged path is /dev/null itself, which must not be removed.
  if (!staged_) {
    temporary_.clear();
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  temporary_.clear();
}

void CommitBatch::add(PendingFile&& file) { files_.push_back(std::move(file)); }

void CommitBatch::add(CommitBatch&& other) {
  for (PendingFile& file : other.files_) files_.push_back(std::move(file));
  other.files_.clear();
}

namespace {

// A file renamed onto its name, and the old file it replaced, kept under a
// hidden link until the batch is done; no link: there was no old file.
struct Renamed {
  std::filesystem::path path;
  std::optional<std::filesystem::path> old;
  // True with no `old` when something had the name but no link to it was kept; undo() then leaves
  // the name alone instead of unlinking it.
  bool had_old = false;
};

// Puts back what the renames so far replaced, the last first.
void undo(std::vector<Renamed>& renamed) {
  for (auto step = renamed.rbegin(); step != renamed.rend(); ++step) {
    if (step->old) {
      std::rename(step->old->c_str(), step->path.c_str());
    } else if (!step->had_old) {
      ::unlink(step->path.c_str());
    }
  }
  renamed.clear();
}

void forget_old_files(const std::vector<Renamed>& renamed) {
  for (const Renamed& step : renamed) {
    if (step.old) ::unlink(step.old->c_str());
  }
}

}  // namespace

bool CommitBatch::commit(std::string& error) {
  // Moved into a local, so that an early return destroys the files and thereby discards the
  // temporaries still pending.
  std::vector<PendingFile> files = std::move(files_);
  files_.clear();
  for (PendingFile& file : files) {
    if (file.is_stream() && !file.commit(error)) return false;
  }
  const StopSignalsHeld held;
  std::vector<Renamed> renamed;
  for (PendingFile& file : files) {
    if (file.is_stream() || !file.staged_) continue;
    const std::filesystem::path& path = file.target_.path;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    struct stat info {};
    Renamed step{path, std::nullopt, lstat(path.c_str(), &info) == 0};
    // The link has to exist before the rename, which takes the old file's name away.
    if (step.had_old && S_ISREG(info.st_mode)) step.old = hidden_link(path, folder, path.filename().string());
    // A stop signal noted before the hold began is still seen here, and makes the first file's
    // commit fail with nothing renamed yet.
    if (!file.commit(error)) {
      // After a failed rename the path still names the old file, so only the extra link goes;
      // undo() then handles the earlier files.
      if (step.old) ::unlink(step.old->c_str());
      undo(renamed);
      return false;
    }
    renamed.push_back(std::move(step));
  }
  forget_old_files(renamed);
  return true;
}

bool write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      std::string& error) {
  PendingFile file;
  if (!file.create(path, error)) return false;
  Descriptor out(open(file.temporary().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  int error_number = out.get() < 0 ? errno : 0;
  // Closed before the commit, so that an error reported only at close keeps the file from getting
  // its name.
  if (out.get() >= 0 && write_all(out.get(), bytes.data(), bytes.size(), error_number) && out.close())
    return file.commit(error);
  // Still 0 only when the close failed, so errno holds its reason.
  if (error_number == 0) error_number = errno;
  error = cannot(path, std::strerror(error_number));
  return false;
}

}  // namespace files
