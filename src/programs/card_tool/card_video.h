#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace programs::card {

// The retraces of a card's video: the questions answered at once with the
// sound on, every one of the 50 places of the line table once (70 retraces
// each), then the closing picture and the credits screen for a while each.
struct VideoPlan {
  std::string keys;
  std::uint64_t frames = 0;
};

[[nodiscard]] VideoPlan video_plan();

// kypsnow-record beside this program, as it is built and installed; or
// whichever PATH finds.
[[nodiscard]] std::filesystem::path record_program();

// Records the video of the data file `data_file` into `video` (its ending
// tells the container) with kypsnow-record; false with `error` saying why.
// The console text of the run is not shown; kypsnow-record's own messages
// and progress are.
[[nodiscard]] bool record_card_video(const std::filesystem::path& data_file,
                                     const std::filesystem::path& video, std::string& error);

}  // namespace programs::card
