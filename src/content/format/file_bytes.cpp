/*
 * Reads and writes whole files for the content code and turns failures into BuildError;
 * file_size() alone reports a failure as 0 instead.
 */
#include "format/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "format/build_error.h"
#include "output/pending_file.h"

namespace content {

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (!files::write_whole_file(path, bytes, error)) throw BuildError(error);
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path, std::size_t most) {
  const auto cannot = [&path](const std::string& why) {
    return BuildError("cannot read " + path.string() + ": " + why);
  };
  // Looked at before it is opened: a FIFO's open would wait for a writer,
  // and a device or folder has no end to read to.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) throw cannot(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw cannot("not a regular file");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw cannot(std::strerror(errno));
  // The buffer is sized once, from the length seen by stat() and the caller's limit. A file longer
  // than `most` is cut there without an error, and bytes added to it later are not read.
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), most)));
  std::size_t got = 0;
  int read_error = 0;
  // read() may give fewer bytes than asked for, so it is repeated until the buffer is full; an
  // interrupted call is tried again, and 0 means that the file ended early.
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Kept aside because close() may change errno; throwing waits until the descriptor is closed.
    if (n < 0) read_error = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (read_error != 0) throw cannot(std::strerror(read_error));
  // Drops the unread tail when the file became shorter after stat().
  bytes.resize(got);
  return bytes;
}

std::uint64_t file_size(const std::filesystem::path& path) {
  struct stat info {};
  // An empty file gives 0 as well, so 0 alone does not tell that the file is missing.
  return stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace content
