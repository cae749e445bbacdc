#include "headless/display_dump.h"

#include <array>

namespace hosts {

namespace {

void put32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

DisplayDump::~DisplayDump() { close(); }

bool DisplayDump::open(const std::filesystem::path& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) error = "cannot write " + path.string();
  return file_ != nullptr;
}

bool DisplayDump::append(const DisplayFrame& frame) {
  if (file_ == nullptr) return false;
  std::array<std::uint8_t, kHeaderBytes> header{};
  for (int i = 0; i < 4; ++i) header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kMagic[i]);
  put32(&header[4], static_cast<std::uint32_t>(frame.retrace));
  header[8] = frame.mode;
  header[9] = frame.cursor_column;
  header[10] = frame.cursor_row;
  put32(&header[12], static_cast<std::uint32_t>(frame.screen_bytes()));
  ok_ = ok_ && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
  ok_ = ok_ && std::fwrite(frame.screen.data(), 1, frame.screen_bytes(), file_) == frame.screen_bytes();
  ok_ = ok_ && std::fwrite(frame.dac.data(), 1, frame.dac.size(), file_) == frame.dac.size();
  return ok_;
}

bool DisplayDump::close() {
  if (file_ == nullptr) return ok_;
  ok_ = (std::fclose(file_) == 0) && ok_;
  file_ = nullptr;
  return ok_;
}

}  // namespace hosts
