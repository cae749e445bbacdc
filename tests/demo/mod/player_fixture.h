#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/memory_plan.h"
#include "common/sound_state.h"
#include "devices/memory_map.h"
#include "mod/music.h"
#include "support/mod_fixture.h"
#include "support/test_machine.h"

namespace test {

inline std::string current_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    if (c == '/') c = '-';
  }
  return name;
}

// The player on a module of a test's own, loaded from a data file at 10,000
// samples a second, as music_start leaves it before the first transfer.
struct Player {
  explicit Player(const ModFixture& mod,
                  std::uint32_t memory_end = machine::memory_map::kConventionalMemoryEnd)
      : Player(mod.bytes(), memory_end) {}
  explicit Player(const std::vector<std::uint8_t>& module,
                  std::uint32_t memory_end = machine::memory_map::kConventionalMemoryEnd)
      : file(current_test_name(), module),
        machine("", 100'000, machine::FileLookup{file.path(), {}}),
        memory(demo::lay_out_memory(machine::memory_map::kProgramSegment, memory_end)) {
    music.rate_index = 1;
    sound.buffer_length = {1320, 1320};
    loaded = demo::load_mod(music, machine.platform, memory);
    demo::setup_rate(music);
  }

  void read_row() { demo::read_row(music, machine.platform, memory); }
  void advance_row() { demo::advance_row(music, machine.platform, memory); }

  // Reports `buffer` (0 or 1) free, lets the mixer fill it and returns the
  // row it mixed.
  std::vector<std::uint8_t> mix(std::size_t buffer = 0) {
    sound.mix_state = buffer == 0 ? 3 : 4;
    demo::mix_if_due(music, sound, machine.platform, memory);
    return bytes(buffer, music.row_length);
  }
  std::vector<std::uint8_t> bytes(std::size_t buffer, std::uint32_t count) {
    const auto& area = buffer == 0 ? memory.mix_buffer_1 : memory.mix_buffer_2;
    const auto span = machine.pc.memory.span(area.address, count);
    return {span.begin(), span.end()};
  }

  [[nodiscard]] demo::ChannelState& channel(std::size_t c) { return music.channels[c]; }

  TemporaryDataFile file;
  TestMachine machine;
  demo::MemoryPlan memory;
  demo::MusicState music;
  demo::SoundState sound;
  std::uint16_t loaded = 0;
};

// A sample of `bytes`, its length in words from their count.
inline ModFixture::Sample sample_of(std::vector<std::uint8_t> bytes, std::uint8_t volume = 64,
                                    std::uint16_t loop_start_words = 0, std::uint16_t loop_length_words = 1) {
  ModFixture::Sample sample;
  sample.length_words = static_cast<std::uint16_t>(bytes.size() / 2);
  sample.volume = volume;
  sample.loop_start_words = loop_start_words;
  sample.loop_length_words = loop_length_words;
  sample.data = std::move(bytes);
  return sample;
}

}  // namespace test
