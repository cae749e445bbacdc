#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "card_tool/video_plan.h"

namespace programs::card {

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
