#include "output/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "output/stop_signal.h"

namespace files {

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

std::string cannot(const std::filesystem::path& name, const std::string& why) {
  return "cannot write " + name.string() + ": " + why;
}

bool stop_asked() { return stop_signal().load() != 0; }

// Writes all of `bytes` to `fd`; a signal that asks to stop ends it.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size, int& error_number) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR && !stop_asked()) continue;
      error_number = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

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
      temporary_(std::move(other.temporary_)) {
  other.temporary_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    discard();
    name_ = std::move(other.name_);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    other.temporary_.clear();
  }
  return *this;
}

bool PendingFile::create(const std::filesystem::path& target, std::string& error) {
  discard();
  const auto found = find_output(target, error);
  if (!found) return false;
  const bool stream = found->kind == OutputTarget::Kind::stream;
  std::error_code ignored;
  const std::filesystem::path folder = stream ? std::filesystem::temp_directory_path(ignored)
                                       : found->path.has_parent_path() ? found->path.parent_path()
                                                                       : ".";
  // Appended piece by piece: GCC 12 at -O3 takes `"." + name` for an
  // overlapping copy (a false -Wrestrict alarm).
  std::string hidden_name = ".";
  hidden_name += stream ? std::string("kypsnow-output") : found->path.filename().string();
  hidden_name += ".XXXXXX";
  std::string pattern = (folder / hidden_name).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = cannot(target, std::strerror(errno));
    return false;
  }
  // Permissions as a file made by the user's programs normally gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, static_cast<mode_t>(0666 & ~mask));
  close(fd);
  name_ = target;
  target_ = *found;
  temporary_ = pattern;
  return true;
}

bool PendingFile::commit(std::string& error) {
  if (stop_asked()) {
    error = cannot(name_, "stopped by a signal");
    discard();
    return false;
  }
  if (target_.kind == OutputTarget::Kind::stream) {
    const bool written = write_into_stream(error);
    discard();
    return written;
  }
  if (std::rename(temporary_.c_str(), target_.path.c_str()) != 0) {
    error = cannot(name_, std::strerror(errno));
    discard();
    return false;
  }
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
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  temporary_.clear();
}

void CommitBatch::add(PendingFile&& file) { files_.push_back(std::move(file)); }

bool CommitBatch::commit(std::string& error) {
  std::vector<PendingFile> files = std::move(files_);
  files_.clear();
  for (PendingFile& file : files) {
    if (file.is_stream() && !file.commit(error)) return false;
  }
  const StopSignalsHeld held;
  for (PendingFile& file : files) {
    if (!file.is_stream() && !file.commit(error)) return false;
  }
  return true;
}

bool write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      std::string& error) {
  PendingFile file;
  if (!file.create(path, error)) return false;
  Descriptor out(open(file.temporary().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  int error_number = out.get() < 0 ? errno : 0;
  if (out.get() >= 0 && write_all(out.get(), bytes.data(), bytes.size(), error_number) && out.close())
    return file.commit(error);
  if (error_number == 0) error_number = errno;
  error = cannot(path, std::strerror(error_number));
  return false;
}

}  // namespace files
