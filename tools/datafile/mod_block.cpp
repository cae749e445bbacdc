// A placeholder tune until the real one is written: one looped square-wave
// sample and a single pattern of a rising three-note figure.
#include "tools/datafile/mod_block.h"

#include <array>
#include <cstring>
#include <string_view>

#include "tools/datafile/mod_format.h"

namespace kypdat {

namespace {

using namespace mod_format;

constexpr std::uint16_t kSquareWords = 16;

void put_big_endian(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void put_text(std::vector<std::uint8_t>& out, std::size_t at, std::string_view text) {
  std::memcpy(out.data() + at, text.data(), text.size());
}

}  // namespace

std::vector<std::uint8_t> build_mod_block() {
  constexpr std::size_t kSampleBytes = 2u * kSquareWords;
  std::vector<std::uint8_t> mod(kHeaderSize + kPatternSize + kSampleBytes, 0);

  put_text(mod, 0, "placeholder tune");
  const std::size_t sample = kSampleHeadersAt;
  put_text(mod, sample, "square");
  put_big_endian(mod, sample + kSampleLengthAt, kSquareWords);
  mod[sample + kSampleVolumeAt] = 48;                               // volume
  put_big_endian(mod, sample + kSampleLoopStartAt, 0);              // loop from the start
  put_big_endian(mod, sample + kSampleLoopLengthAt, kSquareWords);  // over the whole sample
  mod[kSongLengthAt] = 1;                                           // one position, pattern 0
  mod[kSongLengthAt + 1] = 127;                                     // the restart byte, as trackers write it
  put_text(mod, kTagAt, "M.K.");

  // C-2, E-2, G-2 on channel 0 every eight rows, sample 1.
  constexpr std::array<std::uint16_t, 3> kPeriods = {428, 340, 285};
  for (std::size_t row = 0; row < 64; row += 8) {
    const std::uint16_t period = kPeriods[(row / 8) % kPeriods.size()];
    const std::size_t cell = kHeaderSize + row * kRowSize;
    mod[cell] = static_cast<std::uint8_t>(period >> 8);
    mod[cell + 1] = static_cast<std::uint8_t>(period & 0xFF);
    mod[cell + 2] = 0x10;  // sample 1, no effect
  }

  const std::size_t data = kHeaderSize + kPatternSize;
  for (std::size_t i = 0; i < kSampleBytes; ++i) mod[data + i] = i < kSampleBytes / 2 ? 0x40 : 0xC0;
  return mod;
}

}  // namespace kypdat
