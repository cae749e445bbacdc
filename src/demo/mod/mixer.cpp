// The software mixer: one pattern row into one free MixBuffer, unsigned
// 8-bit mono, 80h being silence. Each channel adds its sample byte times its
// volume divided by 256, truncated toward zero, without clipping: four
// channels at volume 63 keep every byte within 4 to 252.
//
// A loop that starts at or beyond the end of its sample would read bytes
// that are not the sample's: such a sample is played once, without its loop.
#include <algorithm>
#include <array>
#include <span>

#include "common/transfer_parts.h"
#include "mod/channel_volume.h"
#include "mod/music.h"

namespace demo {

namespace {

constexpr std::uint16_t kShortestLoop = 10;  // ProTracker's "no loop" is 2 bytes
constexpr std::uint8_t kSilence = 0x80;

void trigger_note(MusicState& music, ChannelState& channel) {
  const std::uint8_t sample = static_cast<std::uint8_t>(channel.note & 0xFF);
  channel.tick_count = music.tick_length;
  channel.note = static_cast<std::uint16_t>((sample << 8) | sample);
  const SampleInfo& info = music.sample_table[static_cast<std::size_t>(sample - 1)];
  channel.sample_data = info.sample_data;
  channel.end = info.length;
  channel.position = 0;
  if (channel.volume_set == 0) channel.volume = channel_volume(info.default_volume);
  channel.loop_on = 0;
  if (info.loop_length >= kShortestLoop && info.loop_start < info.length) {
    channel.loop_start = info.loop_start;
    channel.loop_length = info.loop_length;
    channel.loop_on = 1;
  }
  if (info.length == 0) channel.note = 0;
}

// What a channel adds for each sample byte at each volume 0-63: the signed
// byte times the volume divided by 256, truncated toward zero.
using ScaledBytes = std::array<std::int8_t, 256>;
constexpr auto kScaled = [] {
  std::array<ScaledBytes, 64> table{};
  for (int volume = 0; volume < 64; ++volume) {
    for (int byte = 0; byte < 256; ++byte) {
      const int s = byte < 128 ? byte : byte - 256;
      table[static_cast<std::size_t>(volume)][static_cast<std::size_t>(byte)] =
          static_cast<std::int8_t>(s * volume / 256);
    }
  }
  return table;
}();

// One channel's walk through its sample during a row: output a byte, then
// step on by `step` in 1/256 byte. The position and its fraction are kept
// together as position x 256 + fraction.
class Voice {
 public:
  Voice(ChannelState& channel, const std::uint8_t* sample)
      : channel_(channel),
        sample_(sample),
        scaled_(kScaled[channel.volume & 63]),
        place_(std::uint32_t{channel.position} << 8 | channel.fraction),
        end_(channel.end),
        step_(channel.step) {}
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;
  ~Voice() {
    channel_.position = static_cast<std::uint16_t>(place_ >> 8);
    channel_.fraction = static_cast<std::uint8_t>(place_ & 0xFF);
    channel_.end = end_;
    channel_.step = step_;
  }

  void output(std::uint8_t& target) const {
    target = static_cast<std::uint8_t>(target + scaled_[sample_[place_ >> 8]]);
  }
  void add_slide() { step_ = static_cast<std::uint16_t>(step_ + channel_.slide); }
  // Steps of more than 255 bytes lose 256 bytes when fraction and step
  // carry out of their 16 bits together; smaller ones simply add.
  [[nodiscard]] bool small_step() const { return step_ <= 0xFF00; }

  // False when the sample has ended and the channel falls silent.
  template <bool kSmallStep>
  bool advance() {
    if constexpr (kSmallStep) {
      place_ += step_;
    } else {
      place_ = (place_ & ~0xFFu) + ((step_ + (place_ & 0xFF)) & 0xFFFF);
    }
    return (place_ >> 8) < end_ || ended();
  }
  bool advance() { return small_step() ? advance<true>() : advance<false>(); }

 private:
  // The position has reached the end: the loop starts again, or the
  // channel falls silent. A position carried past 65,535 by a step counts
  // as the end too.
  bool ended() {
    if (channel_.loop_on == 0) {
      channel_.note = 0;
      return false;
    }
    // The overshoot is dropped, the fraction kept; a loop reaching past the
    // sample's end runs to the end.
    place_ = std::uint32_t{channel_.loop_start} << 8 | (place_ & 0xFF);
    const std::uint32_t loop_end = std::uint32_t{channel_.loop_start} + channel_.loop_length;
    if (loop_end < end_) end_ = static_cast<std::uint16_t>(loop_end);
    return true;
  }

  ChannelState& channel_;
  const std::uint8_t* sample_;
  const ScaledBytes& scaled_;
  std::uint32_t place_;
  std::uint16_t end_;
  std::uint16_t step_;
};

template <bool kSmallStep>
std::uint8_t* mix_run(Voice& voice, std::uint8_t* target, std::uint8_t* run_end) {
  for (; target != run_end; ++target) {
    voice.output(*target);
    if (!voice.advance<kSmallStep>()) return nullptr;
  }
  return target;
}

// Adds one channel into the first `row_length` bytes of `target`. After
// each output but the row's last the slide tick counts down and the
// position steps on, so the next row begins with the same source byte once
// more. The samples between two ticks are mixed in one run at one step.
void mix_channel(ChannelState& channel, std::uint8_t* target, std::uint16_t row_length,
                 const std::uint8_t* sample, std::uint16_t tick_length) {
  if (row_length == 0) return;
  Voice voice(channel, sample);
  std::uint8_t* const last = target + (row_length - 1);
  while (true) {
    // Before the output after which the tick comes: tick_count - 1 steps.
    // (A channel that falls silent within the run is started again with a
    // fresh count.)
    const auto until_tick =
        static_cast<std::uint32_t>(channel.tick_count == 0 ? 0xFFFF : channel.tick_count - 1);
    const auto run = std::min<std::uint32_t>(until_tick, static_cast<std::uint32_t>(last - target));
    channel.tick_count = static_cast<std::uint16_t>(channel.tick_count - run);
    target = voice.small_step() ? mix_run<true>(voice, target, target + run)
                                : mix_run<false>(voice, target, target + run);
    if (target == nullptr) return;
    voice.output(*target);
    if (target == last) return;
    ++target;
    if (--channel.tick_count == 0) {
      channel.tick_count = tick_length;
      voice.add_slide();
    }
    if (!voice.advance()) return;
  }
}

}  // namespace

void mix_if_due(MusicState& music, SoundState& sound, machine::Platform& platform, const MemoryPlan& memory) {
  if (sound.mix_state != kBufferFreeReport && sound.mix_state != kBufferFreeReport + 1) return;
  const std::size_t target = sound.mix_state - kBufferFreeReport;
  if (music.pending_row_length != 0) {
    sound.buffer_length[target] = music.pending_row_length;
    // Recomputed with interrupts held off, so that a completion handler
    // never sees the transfers half changed.
    compute_transfer_parts(sound, memory);
    ++music.pending_taken;
  }
  music.row_length = sound.buffer_length[target];
  const MemoryArea& buffer = target == 0 ? memory.mix_buffer_1 : memory.mix_buffer_2;
  const auto bytes = platform.memory().span(buffer.address, music.row_length);
  std::fill(bytes.begin(), bytes.end(), kSilence);
  sound.mix_state = static_cast<std::uint16_t>(sound.mix_state + kReportTakenStep);

  const auto samples = platform.memory().span(memory.sample_store.address, memory.sample_store.size);
  for (auto channel = music.channels.rbegin(); channel != music.channels.rend(); ++channel) {
    if (channel->note == 0) continue;
    if ((channel->note >> 8) == 0) trigger_note(music, *channel);
    if (channel->note == 0) continue;
    mix_channel(*channel, bytes.data(), music.row_length,
                samples.data() + (channel->sample_data - memory.sample_store.address), music.tick_length);
  }
  advance_row(music, platform, memory);
}

}  // namespace demo
