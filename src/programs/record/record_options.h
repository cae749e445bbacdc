#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devices/sound_blaster.h"
#include "shared/key_script.h"

namespace programs::record {

// Ten minutes of the display's 70.086 refreshes a second.
inline constexpr std::uint64_t kDefaultFrameLimit = 42'052;

struct Options {
  hosts::KeyScript keys;
  // Where the keys are to be read from; "-" is standard input.
  std::filesystem::path keys_file;
  std::uint64_t frame_limit = kDefaultFrameLimit;
  bool frame_limit_given = false;
  std::vector<std::uint64_t> png_at;
  std::filesystem::path out_dir = ".";
  std::filesystem::path dump_file;
  std::filesystem::path data_file;
  std::filesystem::path wav_file;
  machine::SoundCardKind card = machine::SoundCardKind::present;
  bool card_given = false;
  // A video and a GIF of the retraces from `from` to `to`, both counted from
  // 1; without --to, to the end of the run.
  std::filesystem::path video_file;
  std::filesystem::path gif_file;
  std::uint64_t from = 1;
  std::optional<std::uint64_t> to;
  // The progress as whole lines on stderr, even when it is no terminal.
  bool progress_lines = false;
  bool help = false;
  bool version = false;

  [[nodiscard]] bool records_range() const { return !video_file.empty() || !gif_file.empty(); }
  [[nodiscard]] bool in_range(std::uint64_t retrace) const {
    return retrace >= from && (!to || retrace <= *to);
  }
};

// Parses the command line; on a fault returns nothing with a one-line reason.
[[nodiscard]] std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

// Takes the keys of --keys-file, with the card and the retrace limit the
// script names where the command line does not; false with a one-line
// reason when the limit leaves a --png-at, --from or --to retrace behind.
[[nodiscard]] bool use_key_file(Options& options, hosts::KeyScript script, std::string& error);

[[nodiscard]] const char* usage();

}  // namespace programs::record
