#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace content::tune {

// What a person's module holds, once check_tune has taken it as one the
// demo can play, and what the demo plays otherwise than a tracker does.
struct TuneReport {
  std::string tag;               // "M.K.", "M!K!", "FLT4" or "4CHN"
  std::size_t module_size = 0;   // header, patterns and samples; bytes after them are not counted
  std::size_t positions = 0;     // the song's length
  std::size_t patterns = 0;      // patterns in the file
  std::size_t samples = 0;       // samples with data
  std::size_t sample_bytes = 0;  // their bytes together
  // Lines for the tool to print, each beginning with the file's name; the
  // last one counts them. Empty when the demo plays the module as a tracker
  // does.
  std::vector<std::string> warnings;
};

// Checks a module that a person gives as the card's tune. Throws BuildError,
// naming `file_name` and the figures, for a file that is no 4-channel,
// 31-sample MOD, one cut short, one larger than the room the data file has
// for it (54,834 bytes), and one that the demo's loader cannot hold. Order
// positions and rows count from 0, as trackers show them; channels from 1.
TuneReport check_tune(std::span<const std::uint8_t> mod, std::string_view file_name);

}  // namespace content::tune
