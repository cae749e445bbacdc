#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shared/display_frame.h"

namespace test {

// A graphics display with sharp-edged blocks of many colours and a white
// square that moves with `step`; the colours move with `step` too.
inline hosts::DisplayFrame graphics_frame(std::uint64_t retrace, int step) {
  hosts::DisplayFrame frame;
  frame.retrace = retrace;
  frame.mode = 0x13;
  for (int i = 0; i < 255; ++i) {
    const auto u = static_cast<unsigned>(i);
    frame.dac[3 * u] = static_cast<std::uint8_t>((i * 5 + step) % 64);
    frame.dac[3 * u + 1] = static_cast<std::uint8_t>((i * 3) % 64);
    frame.dac[3 * u + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  frame.dac[3 * 255] = frame.dac[3 * 255 + 1] = frame.dac[3 * 255 + 2] = 63;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool square = x >= 100 + 4 * step && x < 116 + 4 * step && y >= 60 && y < 76;
      frame.screen[static_cast<std::size_t>(y * 320 + x)] =
          static_cast<std::uint8_t>(square ? 255 : ((x / 16) + (y / 20) * 20) % 200);
    }
  }
  return frame;
}

// A text display: grey characters on black with the cursor on row 2.
inline hosts::DisplayFrame text_frame(std::uint64_t retrace, std::string_view text) {
  hosts::DisplayFrame frame;
  frame.retrace = retrace;
  frame.mode = 0x03;
  for (std::size_t i = 0; i < 2000; ++i) {
    frame.screen[2 * i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
    frame.screen[2 * i + 1] = 0x07;
  }
  frame.cursor_row = 2;
  frame.dac[3 * 7] = frame.dac[3 * 7 + 1] = frame.dac[3 * 7 + 2] = 42;
  return frame;
}

// A fresh empty folder, removed with its contents at the end of the test.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kypsnow-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path), {}));
  }

  std::filesystem::path path;
};

// A whole file's bytes.
inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline files::RgbImage rendered(const hosts::DisplayFrame& frame) {
  files::RgbImage image;
  hosts::render_display(frame, image);
  return image;
}

}  // namespace test
