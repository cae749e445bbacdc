/*
 * Turns a Module into the bytes of a 31-sample MOD file. write_mod runs check before anything
 * else, because the put_ helpers write at fixed places without testing bounds. Header and patterns
 * go into a buffer sized and zeroed beforehand, so whatever is not written stays zero; the sample
 * data is then appended behind them.
 */
#include "tune/module.h"

#include <algorithm>

#include "format/build_error.h"
#include "format/mod_format.h"

namespace content::tune {

namespace {

using namespace mod_format;

// High byte first, as the format wants; bits above the sixteenth are dropped.
void put_word(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  out[at] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// Longer text is cut at `size`, with no terminator added; shorter text leaves the buffer's zeros
// as padding.
void put_text(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text, std::size_t size) {
  std::copy_n(text.begin(), std::min(text.size(), size), out.begin() + static_cast<std::ptrdiff_t>(at));
}

void check(const Module& module) {
  if (module.samples.size() > kSampleCount) throw BuildError("tune: more than 31 samples");
  if (module.orders.empty() || module.orders.size() > kOrderCount) {
    throw BuildError("tune: the song needs 1 to 128 positions");
  }
  if (module.patterns.size() > 64) throw BuildError("tune: more than 64 patterns");
  for (const auto order : module.orders) {
    // This also refuses a module without patterns, since the order list is not empty by now.
    if (order >= module.patterns.size()) throw BuildError("tune: the order list names a missing pattern");
  }
  for (const auto& sample : module.samples) {
    // The header counts in words, so an odd figure would lose a byte when halved. At most 65,534
    // bytes makes 32,767 words. An empty sample passes if its loop start and length are 0.
    if (sample.data.size() % 2 != 0 || sample.data.size() > 65'534 || sample.loop_start % 2 != 0 ||
        sample.loop_length % 2 != 0 || sample.loop_start + sample.loop_length > sample.data.size()) {
      throw BuildError("tune: sample \"" + sample.name + "\" has an odd length or a loop outside it");
    }
  }
}

void put_sample_header(std::vector<std::uint8_t>& out, std::size_t at, const Sample& sample) {
  put_text(out, at, sample.name, 22);
  put_word(out, at + kSampleLengthAt, sample.data.size() / 2);
  // Keeps the low nibble, so -1 is stored as 15, which read_layout turns back into -1.
  out[at + kSampleFinetuneAt] = static_cast<std::uint8_t>(sample.finetune & 0x0F);
  out[at + kSampleVolumeAt] = sample.volume;
  put_word(out, at + kSampleLoopStartAt, sample.loop_start / 2);
  // A loop of one word is the tracker's way of saying "no loop".
  put_word(out, at + kSampleLoopLengthAt, sample.loop_length == 0 ? 1 : sample.loop_length / 2);
}

// The inverse of cell_at: sample 18 (0x12) puts 1 in the high nibble of byte 0 and 2 in that of
// byte 2. A period keeps its low 12 bits.
void put_cell(std::vector<std::uint8_t>& out, std::size_t at, const Cell& cell) {
  out[at] = static_cast<std::uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F));
  out[at + 1] = static_cast<std::uint8_t>(cell.period & 0xFF);
  out[at + 2] = static_cast<std::uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F));
  out[at + 3] = cell.parameter;
}

}  // namespace

std::vector<std::uint8_t> write_mod(const Module& module) {
  check(module);
  std::vector<std::uint8_t> out(kHeaderSize + kPatternSize * module.patterns.size(), 0);
  put_text(out, 0, module.title, kTitleSize);
  for (std::size_t k = 0; k < module.samples.size(); ++k) {
    put_sample_header(out, kSampleHeadersAt + kSampleHeaderSize * k, module.samples[k]);
  }
  // Headers without a sample still need the one-word loop; their other fields stay zero.
  for (std::size_t k = module.samples.size(); k < kSampleCount; ++k) {
    put_word(out, kSampleHeadersAt + kSampleHeaderSize * k + kSampleLoopLengthAt, 1);
  }
  out[kSongLengthAt] = static_cast<std::uint8_t>(module.orders.size());
  out[kSongLengthAt + 1] = 127;  // the restart byte, as trackers write it
  // Entries after the song stay 0, so they never raise the highest pattern that a reader finds
  // among all 128.
  std::copy(module.orders.begin(), module.orders.end(), out.begin() + kOrdersAt);
  put_text(out, kTagAt, "M.K.", 4);

  for (std::size_t p = 0; p < module.patterns.size(); ++p) {
    for (std::size_t r = 0; r < kRows; ++r) {
      for (std::size_t c = 0; c < kChannels; ++c) {
        put_cell(out, kHeaderSize + kPatternSize * p + kRowSize * r + 4 * c, module.patterns[p][r][c]);
      }
    }
  }
  // The file stores no offsets: a reader finds each sample by adding up the lengths before it, so
  // the data must follow in the order of the headers.
  for (const auto& sample : module.samples) {
    for (const auto byte : sample.data) out.push_back(static_cast<std::uint8_t>(byte));
  }
  return out;
}

}  // namespace content::tune
