#pragma once

#include <cstdint>
#include <string>

namespace programs::card {

// The retraces of a card's video: the questions answered at once with the
// sound on, every one of the 50 places of the line table once (70 retraces
// each), then the closing picture and the credits screen for a while each.
// kypsnow-card records it with kypsnow-record; the page's card maker makes
// the same video in the browser from the same plan.
struct VideoPlan {
  std::string keys;
  std::uint64_t frames = 0;
};

[[nodiscard]] VideoPlan video_plan();

}  // namespace programs::card
