#include "headless/display_dump.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace hosts {

namespace {

void put32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

DisplayDump::~DisplayDump() { abandon(); }

bool DisplayDump::open(const std::filesystem::path& path, std::string& error) {
  path_ = path;
  if (!pending_.create(path, error)) return false;
  // The temporary file is new and empty: not truncated again, as ext4 would
  // then write all of a large dump out at its close, also when it is
  // abandoned after a signal.
  file_ = std::fopen(pending_.temporary().c_str(), "r+b");
  if (file_ == nullptr) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void DisplayDump::note_failure() {
  if (failure_.empty()) failure_ = "cannot write " + path_.string() + ": " + std::strerror(errno);
}

bool DisplayDump::append(const DisplayFrame& frame) {
  if (file_ == nullptr || !failure_.empty()) return false;
  std::array<std::uint8_t, kHeaderBytes> header{};
  for (int i = 0; i < 4; ++i) header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kMagic[i]);
  put32(&header[4], static_cast<std::uint32_t>(frame.retrace));
  header[8] = frame.mode;
  header[9] = frame.cursor_column;
  header[10] = frame.cursor_row;
  put32(&header[12], static_cast<std::uint32_t>(frame.screen_bytes()));
  const bool written =
      std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
      std::fwrite(frame.screen.data(), 1, frame.screen_bytes(), file_) == frame.screen_bytes() &&
      std::fwrite(frame.dac.data(), 1, frame.dac.size(), file_) == frame.dac.size();
  if (!written) note_failure();
  return written;
}

bool DisplayDump::finish(std::string& error) {
  files::CommitBatch batch;
  return finish_into(batch, error) && batch.commit(error);
}

bool DisplayDump::finish_into(files::CommitBatch& batch, std::string& error) {
  if (file_ != nullptr && std::fclose(file_) != 0) note_failure();
  file_ = nullptr;
  if (!failure_.empty()) {
    error = failure_;
    pending_.discard();
    return false;
  }
  batch.add(std::move(pending_));
  return true;
}

void DisplayDump::abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  pending_.discard();
}

}  // namespace hosts
