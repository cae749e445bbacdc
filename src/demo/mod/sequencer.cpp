// The pattern sequencer: decodes one row at a time into the channels and
// walks the song. A row lasts as long as one buffer; the set-speed effect
// sets that length in output samples instead of counting ticks.
//
// What it does with cells and jumps that the module cannot mean:
// - A sample number of 32 to 255 names no sample of the table: the cell is
//   taken as naming none, and the channel goes on as before.
// - A position jump to a position at or beyond the song's length starts the
//   song again at position 0.
// - Position jumps whose target rows jump again are followed at most 128
//   times within one row, as often as the order list has positions; a chain
//   longer than that goes round in a circle, and a further jump in it is
//   ignored, the row it stands in being played.
// - The rows of a pattern that PatternStore does not hold (64 and above)
//   are empty rows.
#include <algorithm>
#include <array>
#include <span>

#include "mod/channel_volume.h"
#include "mod/music.h"
#include "mod/playback_rate.h"

namespace demo {

namespace {

constexpr std::uint8_t kSlideUp = 0x1;
constexpr std::uint8_t kSlideDown = 0x2;
constexpr std::uint8_t kPositionJump = 0xB;
constexpr std::uint8_t kSetVolume = 0xC;
constexpr std::uint8_t kPatternBreak = 0xD;
constexpr std::uint8_t kSetSpeed = 0xF;
constexpr std::uint16_t kLowestPeriod = 6;  // periods 0-5 leave the step alone
constexpr std::uint16_t kSpeedLimit = 31;
constexpr int kMaxJumpsPerRow = kOrderCount;

struct Cell {
  std::uint8_t sample = 0;
  std::uint16_t period = 0;
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

Cell decode_cell(std::span<const std::uint8_t> bytes) {
  return {static_cast<std::uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4)),
          static_cast<std::uint16_t>(((bytes[0] & 0x0F) << 8) | bytes[1]),
          static_cast<std::uint8_t>(bytes[2] & 0x0F), bytes[3]};
}

// The row's 16 bytes: from PatternStore, or zeros for a pattern it does
// not hold.
std::array<std::uint8_t, kRowSize> fetch_row(const SongState& song, machine::Platform& platform,
                                             const MemoryPlan& memory) {
  std::array<std::uint8_t, kRowSize> row{};
  if (song.pattern < kPatternCapacity) {
    const auto bytes = platform.memory().span(
        memory.pattern_store.address + kPatternSize * song.pattern + kRowSize * song.row, kRowSize);
    std::copy(bytes.begin(), bytes.end(), row.begin());
  }
  return row;
}

void jump_to_position(SongState& song, std::uint8_t position) {
  song.order_position = position < song.song_length ? position : 0;
  song.pattern = song.orders[song.order_position];
  song.row = 0;
}

void set_speed(MusicState& music, std::uint8_t speed) {
  if (speed >= kSpeedLimit) return;
  music.pending_row_length = row_length_at(kSpeedTable[speed], music.rate);
  music.pending_taken = 0;
}

// Applies the effects other than the position jump.
void apply_effect(MusicState& music, ChannelState& channel, const Cell& cell) {
  switch (cell.effect) {
    case kSlideUp:
      channel.slide = cell.parameter;
      break;
    case kSlideDown:
      channel.slide = static_cast<std::uint16_t>(~cell.parameter);
      break;
    case kSetVolume:
      channel.volume = channel_volume(cell.parameter);
      channel.volume_set = 1;
      break;
    case kPatternBreak:
      music.song.row = kRowsPerPattern;
      break;
    case kSetSpeed:
      set_speed(music, cell.parameter);
      break;
    default:
      break;
  }
}

void decode_cell_into(MusicState& music, ChannelState& channel, const Cell& cell) {
  if (cell.sample != 0 && cell.sample <= kSampleCount) channel.note = cell.sample;
  if (cell.period >= kLowestPeriod)
    channel.step = static_cast<std::uint16_t>(music.step_numerator / cell.period);
  channel.volume_set = 0;
  apply_effect(music, channel, cell);
}

// Decodes the four cells of the current row. A position jump makes the
// first row of the new position take the place of this one.
void decode_row(MusicState& music, machine::Platform& platform, const MemoryPlan& memory) {
  int jumps = 0;
  bool jumped = true;
  while (jumped) {
    jumped = false;
    const auto row = fetch_row(music.song, platform, memory);
    for (std::size_t c = 0; c < kChannelCount && !jumped; ++c) {
      const Cell cell = decode_cell(std::span(row).subspan(kCellSize * c, kCellSize));
      decode_cell_into(music, music.channels[c], cell);
      if (cell.effect == kPositionJump && jumps < kMaxJumpsPerRow) {
        ++jumps;
        jump_to_position(music.song, cell.parameter);
        jumped = true;
      }
    }
  }
}

}  // namespace

void read_row(MusicState& music, machine::Platform& platform, const MemoryPlan& memory) {
  if (music.pending_taken == 2) {
    music.pending_taken = 0;
    music.pending_row_length = 0;
  }
  for (auto& channel : music.channels) channel.slide = 0;
  decode_row(music, platform, memory);
}

void advance_row(MusicState& music, machine::Platform& platform, const MemoryPlan& memory) {
  SongState& song = music.song;
  ++song.row;
  if (song.row >= kRowsPerPattern) {
    song.row = 0;
    ++song.order_position;
    if (song.order_position >= song.song_length) song.order_position = 0;
    song.pattern = song.orders[song.order_position];
  }
  read_row(music, platform, memory);
}

}  // namespace demo
