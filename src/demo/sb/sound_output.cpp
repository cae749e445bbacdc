#include "sb/sound_output.h"

#include <algorithm>

#include "common/transfer_parts.h"
#include "sb/dsp.h"
#include "sb/transfer_chain.h"

namespace demo {

namespace {

constexpr std::uint16_t kFirstBufferLength = 1320;
constexpr std::uint8_t kSilence = 0x80;
constexpr int kStopRetraces = 4;
constexpr int kRetraceDelayReads = 1000;
// The longest transfer part lasts 0.28 s (2796 samples at 10,000 Hz, or
// 6151 at 22,000 Hz); a second of retraces leaves room for three of them.
constexpr int kAwaitEndRetraces = 71;

// The buffers are initialised data of the program: silence in every byte.
void fill_with_silence(machine::Platform& platform, const MemoryArea& buffer) {
  const auto bytes = buffer.bytes(platform.memory());
  std::fill(bytes.begin(), bytes.end(), kSilence);
}

}  // namespace

void wait_retraces(machine::Platform& platform, int count) {
  for (int i = 0; i < count; ++i) {
    platform.wait_retrace();
    platform.memory_read_delay(kRetraceDelayReads);
  }
}

std::uint16_t music_start(SoundState& sound, MusicState& music, const Settings& settings,
                          machine::Platform& platform, const MemoryPlan& memory) {
  sound.port = settings.port;
  sound.irq = settings.irq;
  sound.platform = &platform;
  place_completion_handlers(sound, memory, platform);

  // The pattern and sample stores are the memory plan's; the buffers lie in
  // the data segment, where the plan says.
  fill_with_silence(platform, memory.mix_buffer_1);
  fill_with_silence(platform, memory.mix_buffer_2);
  sound.buffer_length = {kFirstBufferLength, kFirstBufferLength};

  if (load_mod(music, platform, memory) == 0) return kMusicNotStarted;
  setup_rate(music);
  if (dsp_reset(platform, sound.port) != 0) return kMusicNotStarted;
  dsp_speaker_on(platform, sound.port);
  dsp_set_time_constant(platform, sound.port, music.time_constant);
  compute_transfer_parts(sound, memory);
  read_row(music, platform, memory);
  start_playback(sound);
  return 0;
}

void music_stop(SoundState& sound, machine::Platform& platform) {
  sound.stop_requested = 1;
  dsp_speaker_off(platform, sound.port);
  wait_retraces(platform, kStopRetraces);
}

// Should the card never complete its last part, the program still must not
// leave its handler in the vector: the vector is then restored here.
void music_await_end(SoundState& sound, machine::Platform& platform) {
  for (int retraces = 0; sound.chain_installed != 0 && retraces < kAwaitEndRetraces; ++retraces) {
    wait_retraces(platform, 1);
  }
  if (sound.chain_installed != 0) restore_interrupt(sound);
}

}  // namespace demo
