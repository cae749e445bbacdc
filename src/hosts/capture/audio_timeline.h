#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "devices/emu_time.h"

namespace hosts {

// The card's output laid out on the capture's clock: each block the card
// plays is placed at the sample its emulated start time falls on, so that
// the gaps between transfers stay gaps and the sound never drifts from the
// picture however long the run. Samples are 8-bit unsigned, mono, one per
// period of the first block; 128 is silence.
class AudioTimeline {
 public:
  // The capture begins at emulated time `start`.
  explicit AudioTimeline(machine::EmuTime start) : start_(start) {}

  // A block of samples that the card plays from `first_sample` on, one each
  // `period`. A block with another period than the first is taken at the
  // first one's, sample by sample, each at the place its time falls on.
  void add(machine::EmuTime first_sample, machine::EmuTime period, std::span<const std::uint8_t> samples);

  // Whether the card has played nothing at all.
  [[nodiscard]] bool empty() const { return period_ == 0; }
  [[nodiscard]] machine::EmuTime period() const { return period_; }
  // The samples from the capture's start up to emulated time `end`, silence
  // where the card played nothing.
  [[nodiscard]] std::vector<std::uint8_t> samples(machine::EmuTime end) const;

 private:
  [[nodiscard]] std::int64_t sample_at(machine::EmuTime t) const;

  machine::EmuTime start_;
  machine::EmuTime period_ = 0;
  std::vector<std::uint8_t> samples_;
};

}  // namespace hosts
