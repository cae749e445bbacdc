/*
 * Silences the channels outside `keep` by clearing their pattern cells in place. No byte is moved,
 * so the samples and the order list stay as they were.
 */
#include "tune/channel_solo.h"

#include "tune/mod_layout.h"

namespace content::tune {

namespace {

constexpr std::uint8_t kPositionJump = 0xB;
constexpr std::uint8_t kPatternBreak = 0xD;
constexpr std::uint8_t kSetSpeed = 0xF;

bool steers_the_song(std::uint8_t effect) {
  return effect == kPositionJump || effect == kPatternBreak || effect == kSetSpeed;
}

}  // namespace

void keep_only_channels(std::span<std::uint8_t> mod, const std::array<bool, kChannels>& keep) {
  using namespace mod_format;
  const ModLayout layout = read_layout(mod);
  for (std::size_t pattern = 0; pattern < layout.patterns_played; ++pattern) {
    for (std::size_t row = 0; row < kRows; ++row) {
      for (std::size_t channel = 0; channel < kChannels; ++channel) {
        if (keep[channel]) continue;
        const std::size_t at = kHeaderSize + pattern * kPatternSize + row * kRowSize + 4 * channel;
        const bool steers = steers_the_song(mod[at + 2] & 0x0F);
        mod[at] = 0;
        mod[at + 1] = 0;
        // The high four bits belong to the sample number, the low four are the effect: 4Fh becomes
        // 0Fh and keeps its parameter, 4Ch becomes 0 and its parameter is cleared.
        mod[at + 2] = steers ? mod[at + 2] & 0x0F : 0;
        if (!steers) mod[at + 3] = 0;
      }
    }
  }
}

}  // namespace content::tune
