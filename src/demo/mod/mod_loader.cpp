// The module loader: the tune lies at the start of the data file, a
// four-channel, 31-sample module with big-endian numbers.
//
// What the loader does with a module that does not fit its stores:
// - A song length above 128 counts as 128, the length of the order list.
// - An order entry naming pattern 64 or above: only patterns 0-63 fit into
//   PatternStore, so only those are read; the file position then skips the
//   rest of the pattern block, so that the samples are read from where they
//   lie. The sequencer plays the rows of such a pattern as empty rows.
// - A length of 32,768 words or more is taken as 65,534 bytes, the most a
//   16-bit byte count holds; the rest of that sample's bytes are skipped.
// - A sample that does not fit into what is left of SampleStore is cut to
//   the room left; the samples after it have length 0 and are silent.
#include <algorithm>
#include <array>
#include <span>

#include "mod/music.h"

namespace demo {

namespace {

constexpr std::uint32_t kTitleSize = 20;
constexpr std::uint32_t kSampleHeaderSize = 30;
constexpr std::uint32_t kOrderBlockSize = 66;  // song length, restart byte, orders 0-63
constexpr std::uint32_t kOrdersRead = 64;
constexpr std::uint32_t kPatternBlockStart = 1084;
constexpr std::uint32_t kLongestSample = 65'534;
constexpr std::uint32_t kLargestRead = 0xFFFF;

std::uint16_t big_endian_word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

constexpr std::uint32_t round_up_16(std::uint32_t length) { return (length + 15u) & ~15u; }

// Reads `size` bytes into emulated memory at `address`, in requests of at
// most 65,535 bytes.
void read_into_memory(machine::Platform& platform, std::uint16_t handle, std::uint32_t address,
                      std::uint32_t size) {
  while (size > 0) {
    const std::uint32_t part = std::min(size, kLargestRead);
    platform.read_bytes(handle, platform.memory().span(address, part));
    address += part;
    size -= part;
  }
}

// The header's length in bytes, before it is fitted to the 16-bit count.
std::uint32_t read_sample_header(machine::Platform& platform, std::uint16_t handle, SampleInfo& info) {
  std::array<std::uint8_t, kSampleHeaderSize> header{};
  platform.read_bytes(handle, header);
  const std::uint32_t file_length = big_endian_word(header, 22) * 2u;
  info.length = static_cast<std::uint16_t>(std::min(file_length, kLongestSample));
  info.default_volume = header[25];
  info.loop_start = static_cast<std::uint16_t>(big_endian_word(header, 26) * 2u);
  info.loop_length = static_cast<std::uint16_t>(big_endian_word(header, 28) * 2u);
  return file_length;
}

void read_song(machine::Platform& platform, std::uint16_t handle, SongState& song) {
  std::array<std::uint8_t, kOrderBlockSize> block{};
  platform.read_bytes(handle, block);
  song.song_length = static_cast<std::uint8_t>(std::min<int>(block[0], kOrderCount));
  std::copy_n(block.begin() + 2, kOrdersRead, song.orders.begin());
}

// The highest pattern number among the song's positions, plus one. Entry 0
// always counts, also for a song of length 0.
std::uint32_t pattern_count(const SongState& song) {
  const auto positions = std::max<std::size_t>(song.song_length, 1);
  return *std::max_element(song.orders.begin(),
                           song.orders.begin() + static_cast<std::ptrdiff_t>(positions)) +
         1u;
}

// Places the samples one after another in SampleStore, each on a 16-byte
// boundary, reading each one straight into its place.
void read_samples(machine::Platform& platform, std::uint16_t handle, const MemoryArea& store,
                  std::span<SampleInfo, kSampleCount> samples, std::span<const std::uint32_t> file_lengths,
                  std::uint32_t file_position) {
  std::uint32_t place = store.address;
  for (std::size_t k = 0; k < samples.size(); ++k) {
    SampleInfo& info = samples[k];
    const std::uint32_t room = place < store.end() ? store.end() - place : 0;
    info.sample_data = place;
    info.length = static_cast<std::uint16_t>(std::min<std::uint32_t>(info.length, room));
    if (info.length != 0) read_into_memory(platform, handle, place, info.length);
    file_position += file_lengths[k];
    if (info.length != file_lengths[k]) platform.seek_file(handle, file_position);
    place += round_up_16(info.length);
  }
}

}  // namespace

std::uint16_t load_mod(MusicState& music, machine::Platform& platform, const MemoryPlan& memory) {
  const auto opened = platform.open_data_file();
  if (!opened) return 0;
  const std::uint16_t handle = *opened;

  std::array<std::uint8_t, kTitleSize> title{};
  platform.read_bytes(handle, title);
  std::array<std::uint32_t, kSampleCount> file_lengths{};
  for (int k = 0; k < kSampleCount; ++k) {
    file_lengths[static_cast<std::size_t>(k)] =
        read_sample_header(platform, handle, music.sample_table[static_cast<std::size_t>(k)]);
  }
  read_song(platform, handle, music.song);
  platform.seek_file(handle, kPatternBlockStart);

  const std::uint32_t patterns = pattern_count(music.song);
  const std::uint32_t stored = std::min<std::uint32_t>(patterns, kPatternCapacity);
  read_into_memory(platform, handle, memory.pattern_store.address, stored * kPatternSize);
  const std::uint32_t samples_start = kPatternBlockStart + patterns * kPatternSize;
  if (stored != patterns) platform.seek_file(handle, samples_start);

  read_samples(platform, handle, memory.sample_store, music.sample_table, file_lengths, samples_start);
  platform.close_file(handle);

  music.song.order_position = 0;
  music.song.row = 0;
  music.song.pattern = music.song.orders[0];
  return 1;
}

}  // namespace demo
