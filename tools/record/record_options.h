#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/key_script.h"
#include "platform/sound_blaster.h"

namespace record {

// Ten minutes of the display's 70.086 refreshes a second.
inline constexpr std::uint64_t kDefaultFrameLimit = 42'052;

struct Options {
  emu::KeyScript keys;
  std::uint64_t frame_limit = kDefaultFrameLimit;
  bool frame_limit_given = false;
  std::vector<std::uint64_t> png_at;
  std::filesystem::path out_dir = ".";
  std::filesystem::path dump_file;
  std::filesystem::path data_file;
  std::filesystem::path wav_file;
  emu::SoundCardKind card = emu::SoundCardKind::present;
  bool help = false;
};

// Parses the command line; on a fault returns nothing with a one-line reason.
[[nodiscard]] std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

[[nodiscard]] const char* usage();

}  // namespace record
