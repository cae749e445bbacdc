#include "card_tool/video_plan.h"

namespace programs::card {

namespace {

// Sound on with the card at interrupt 7 and port 220h, shading on: the card
// as it is meant to be seen and heard.
constexpr const char* kQuestions = "y 7 2 y";
// The frame loop begins within the first retraces after the answers; each
// place of the line table shows for 70 retraces.
constexpr std::uint64_t kLinesEnd = 20 + 50 * 70;
constexpr std::uint64_t kPictureRetraces = 6 * 70;
constexpr std::uint64_t kCreditsRetraces = 6 * 70;

}  // namespace

VideoPlan video_plan() {
  const std::uint64_t picture_end = kLinesEnd + kPictureRetraces;
  return {
      std::string(kQuestions) + " space@" + std::to_string(kLinesEnd) + " x@" + std::to_string(picture_end),
      picture_end + kCreditsRetraces};
}

}  // namespace programs::card
