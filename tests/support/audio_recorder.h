#pragma once

#include <cstdint>
#include <vector>

#include "devices/audio_sink.h"

namespace test {

// Keeps every sample the sound card played, and when each block began.
struct AudioRecorder final : machine::AudioSink {
  void play(const machine::AudioBlock& block) override {
    blocks.push_back({block.start, block.period, block.samples.size()});
    samples.insert(samples.end(), block.samples.begin(), block.samples.end());
  }

  struct Block {
    machine::EmuTime start;
    machine::EmuTime period;
    std::size_t size;
  };
  std::vector<Block> blocks;
  std::vector<std::uint8_t> samples;
};

}  // namespace test
