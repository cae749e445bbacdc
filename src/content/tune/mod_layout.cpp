/*
 * Reads a module's raw bytes into plain structures without changing them. other_format comes
 * first: its empty result means that four tag bytes it accepts stand at kTagAt, so the file holds
 * the whole header that read_layout then takes without a size check of its own. read_layout turns
 * the header's words into byte counts and counts the patterns in two ways, and cell_at unpacks
 * single cells straight from the file. The helpers share no state.
 */
#include "tune/mod_layout.h"

#include <algorithm>
#include <cctype>

namespace content::tune {

namespace {

using namespace mod_format;

// The 4-channel tags of ProTracker and its kin; the demo's loader reads all
// of them alike.
constexpr std::array<std::string_view, 4> kFourChannelTags{"M.K.", "M!K!", "FLT4", "4CHN"};

// A 15-sample Soundtracker module: the song length and the order list
// follow 15 sample headers, the patterns begin at byte 600.
constexpr std::size_t kOldSampleCount = 15;
// With headers of 30 bytes from byte 20, this is 20 + 15 * 30 = 470; the orders then start at 472
// and their 128 entries end at 600.
constexpr std::size_t kOldSongLengthAt = kSampleHeadersAt + kOldSampleCount * kSampleHeaderSize;
constexpr std::size_t kOldOrdersAt = kOldSongLengthAt + 2;
constexpr std::size_t kOldHeaderSize = kOldOrdersAt + kOrderCount;
constexpr std::size_t kMostPatterns = 64;

// The high byte comes first: 0x01 0xAC gives 0x1AC, 428. Nothing checks the range, so the caller
// must make sure that at + 1 lies within the bytes.
std::uint16_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The view points into the caller's bytes and lives no longer than they do. A range past the end
// gives an empty view, which lets other_format probe files of any length.
std::string_view text_at(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t length) {
  if (bytes.size() < at + length) return {};
  return {reinterpret_cast<const char*>(bytes.data() + at), length};
}

// Stops at the first zero byte, as fixed-size name fields are padded with them. A name of blanks
// alone comes out empty, so label() shows just the number.
std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\0') break;
    out += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '.';
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// The channels a MOD tag names: "8CHN", "12CH", "FLT8", "TDZ3"; 0 for a tag
// that names none.
int channels_of_tag(std::string_view tag) {
  // Also turns away the empty view of a short file, on which the substr calls below would throw.
  if (tag.size() != 4) return 0;
  if (tag == "FLT8" || tag == "OCTA" || tag == "CD81") return 8;
  if (tag.substr(1) == "CHN" && all_digits(tag.substr(0, 1))) return tag[0] - '0';
  // Both characters are known to be digits here, so stoi cannot throw: "12CH" gives 12.
  if (tag.substr(2) == "CH" && all_digits(tag.substr(0, 2))) return std::stoi(std::string(tag.substr(0, 2)));
  if (tag.substr(0, 3) == "TDZ" && all_digits(tag.substr(3))) return tag[3] - '0';
  return 0;
}

// Whether the file reads as a Soundtracker module: a song of 1 to 128
// positions naming patterns that, with the 15 samples, the file holds.
bool looks_like_soundtracker(std::span<const std::uint8_t> file) {
  // Such a file carries no tag, so its fields must be plausible instead. This size check has to
  // come first, as the reads below go up to byte 599 unchecked.
  if (file.size() < kOldHeaderSize) return false;
  const std::size_t song_length = file[kOldSongLengthAt];
  if (song_length == 0 || song_length > kOrderCount) return false;
  const auto orders = file.subspan(kOldOrdersAt, kOrderCount);
  const std::size_t highest = *std::max_element(orders.begin(), orders.end());
  if (highest >= kMostPatterns) return false;
  // Patterns count from 0, so a highest entry of 3 means four patterns: 600 + 4 * 1,024 = 4,696
  // bytes before the samples are added.
  std::size_t size = kOldHeaderSize + (highest + 1) * kPatternSize;
  for (std::size_t k = 0; k < kOldSampleCount; ++k) {
    const std::size_t at = kSampleHeadersAt + k * kSampleHeaderSize;
    if (file[at + kSampleVolumeAt] > 64) return false;
    size += 2u * big_endian(file, at + kSampleLengthAt);
  }
  // Bytes beyond the computed size are allowed; a file too short for its own header is not.
  return size <= file.size();
}

}  // namespace

std::string ModSample::label() const {
  return name.empty() ? std::to_string(number) : std::to_string(number) + " '" + name + "'";
}

std::string other_format(std::span<const std::uint8_t> file) {
  // Signatures of other formats are tested before the MOD tag, since in those files the bytes at
  // kTagAt are ordinary data.
  if (text_at(file, 0, 17) == "Extended Module: ") return "an XM module (FastTracker 2)";
  if (text_at(file, 44, 4) == "SCRM") return "an S3M module (Scream Tracker 3)";
  if (text_at(file, 0, 4) == "IMPM") return "an IT module (Impulse Tracker)";
  const std::string_view tag = text_at(file, kTagAt, 4);
  if (std::find(kFourChannelTags.begin(), kFourChannelTags.end(), tag) != kFourChannelTags.end()) return {};
  if (const int channels = channels_of_tag(tag); channels != 0) {
    const bool vowel = channels == 8 || channels == 11 || channels == 18;  // "an eight", "an eleven"
    return (vowel ? "an " : "a ") + std::to_string(channels) + "-channel MOD (tag \"" + std::string(tag) +
           "\")";
  }
  if (looks_like_soundtracker(file)) return "a 15-sample Soundtracker module (it has no tag at byte 1,080)";
  if (file.size() < kHeaderSize) {
    return "no MOD: " + std::to_string(file.size()) + " bytes, fewer than the 1,084 of a MOD's header";
  }
  std::string shown;
  for (const char c : tag) shown += std::isprint(static_cast<unsigned char>(c)) != 0 ? c : '.';
  return "no MOD that the demo knows: byte 1,080 holds \"" + shown + "\", not a MOD's tag";
}

ModLayout read_layout(std::span<const std::uint8_t> mod) {
  ModLayout layout;
  layout.tag = std::string(text_at(mod, kTagAt, 4));
  for (std::size_t k = 0; k < kSampleCount; ++k) {
    const auto header = mod.subspan(kSampleHeadersAt + k * kSampleHeaderSize, kSampleHeaderSize);
    ModSample& sample = layout.samples[k];
    sample.number = k + 1;
    sample.name = printable(text_at(header, 0, 22));
    // Lengths and loop points are stored as counts of 16-bit words, hence the doubling; 2u keeps
    // the result in bytes up to 131,070.
    sample.length = 2u * big_endian(header, kSampleLengthAt);
    const int finetune = header[kSampleFinetuneAt] & 0x0F;
    // The low nibble is a signed 4-bit number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
    sample.finetune = finetune < 8 ? finetune : finetune - 16;
    sample.volume = header[kSampleVolumeAt];
    sample.loop_start = 2u * big_endian(header, kSampleLoopStartAt);
    sample.loop_length = 2u * big_endian(header, kSampleLoopLengthAt);
    layout.sample_bytes += sample.length;
  }
  layout.song_length = mod[kSongLengthAt];
  std::copy_n(mod.begin() + kOrdersAt, kOrderCount, layout.orders.begin());
  layout.patterns_listed = *std::max_element(layout.orders.begin(), layout.orders.end()) + 1u;
  // The length byte can be 0 or above 128. Unclamped, 0 would make max_element return the end of
  // an empty range, and 200 would run past the array. With orders 0, 1, 5 and then zeros, and a
  // length of 2, patterns_listed is 6 and patterns_played is 2.
  const std::size_t positions = std::clamp<std::size_t>(layout.song_length, 1, kOrderCount);
  layout.patterns_played = *std::max_element(layout.orders.begin(),
                                             layout.orders.begin() + static_cast<std::ptrdiff_t>(positions)) +
                           1u;
  return layout;
}

ModCell cell_at(std::span<const std::uint8_t> mod, std::size_t pattern, std::size_t row,
                std::size_t channel) {
  const auto bytes = mod.subspan(kHeaderSize + pattern * kPatternSize + row * kRowSize + channel * 4, 4);
  // The sample number is split, its high nibble in byte 0 and its low one in byte 2, around a
  // 12-bit period. Bytes 11 AC 2C 40 (hex) give sample 18, period 428, effect C and parameter 64.
  return {static_cast<std::uint8_t>((bytes[0] & 0xF0) | (bytes[2] >> 4)),
          static_cast<std::uint16_t>(((bytes[0] & 0x0F) << 8) | bytes[1]),
          static_cast<std::uint8_t>(bytes[2] & 0x0F), bytes[3]};
}

}  // namespace content::tune
