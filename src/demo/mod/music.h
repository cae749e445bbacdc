#pragma once

#include <array>
#include <cstdint>

#include "common/memory_plan.h"
#include "common/sound_state.h"
#include "services/platform.h"

namespace demo {

inline constexpr int kSampleCount = 31;
inline constexpr int kChannelCount = 4;
inline constexpr int kOrderCount = 128;
// PatternStore's 64 KiB hold 64 patterns of 64 rows of four 4-byte cells.
inline constexpr int kPatternCapacity = 64;
inline constexpr int kRowsPerPattern = 64;
inline constexpr std::uint32_t kPatternSize = 1024;
inline constexpr std::uint32_t kRowSize = 16;
inline constexpr std::uint32_t kCellSize = 4;

// One of the 31 sample descriptions, as the loader derives it from the
// module's sample header. Lengths and loop points are in bytes.
struct SampleInfo {
  std::uint32_t sample_data = 0;  // physical address of the first byte, in SampleStore
  std::uint16_t length = 0;
  std::uint8_t default_volume = 0;  // the header's volume byte, 0-255 as stored
  std::uint16_t loop_start = 0;
  std::uint16_t loop_length = 0;
};

// Where the song is: the order position, its pattern and the row.
struct SongState {
  std::array<std::uint8_t, kOrderCount> orders{};
  std::uint8_t song_length = 0;
  std::uint16_t order_position = 0;
  std::uint16_t pattern = 0;
  // 0-63; 64 means that a pattern break ends the pattern after this row.
  std::uint16_t row = 0;
};

// One of the four channels. The sequencer sets note, step, volume,
// volume_set and slide; the mixer keeps the rest.
struct ChannelState {
  // 0: silent. Low byte: the sample number; high byte 0: start it at the
  // next mix, otherwise playing.
  std::uint16_t note = 0;
  std::uint16_t step = 256;  // 8.8 source bytes per output sample
  std::uint16_t volume = 0;  // 0-63
  std::uint8_t volume_set = 0;
  std::uint16_t slide = 0;  // added to step once per tick, modulo 65,536

  std::uint32_t sample_data = 0;
  std::uint16_t position = 0;
  std::uint8_t fraction = 0;
  std::uint16_t end = 0;
  std::uint8_t loop_on = 0;
  std::uint16_t loop_start = 0;
  std::uint16_t loop_length = 0;
  std::uint16_t tick_count = 0;
};

// The music's state. Start-up selects the playback rate before it asks
// anything: rate_index 1 is 10,000 samples a second.
struct MusicState {
  std::uint16_t rate_index = 0;
  // Set by setup_rate and never changed afterwards; the card is programmed
  // with time_constant.
  std::uint16_t rate = 0;
  std::uint16_t tick_length = 0;
  std::uint8_t time_constant = 0;
  std::uint32_t step_numerator = 0;
  // The row length that the two buffers have yet to take (0: none) and how
  // many of them have taken it.
  std::uint16_t pending_row_length = 0;
  std::uint16_t pending_taken = 0;
  // The length of the row being mixed.
  std::uint16_t row_length = 0;

  std::array<SampleInfo, kSampleCount> sample_table{};
  SongState song;
  std::array<ChannelState, kChannelCount> channels{};
};

// Reads the tune from the data file into the pattern and sample stores:
// 1 when loaded, 0 when the data file could not be opened.
std::uint16_t load_mod(MusicState& music, machine::Platform& platform, const MemoryPlan& memory);
// Derives the output rate and the timing values from rate_index.
void setup_rate(MusicState& music);
// Decodes the current pattern row into the channels.
void read_row(MusicState& music, machine::Platform& platform, const MemoryPlan& memory);
// Moves to the next row, pattern and order position, and decodes that row.
void advance_row(MusicState& music, machine::Platform& platform, const MemoryPlan& memory);
// Mixes the next row when a buffer has been reported free.
void mix_if_due(MusicState& music, SoundState& sound, machine::Platform& platform, const MemoryPlan& memory);

}  // namespace demo
