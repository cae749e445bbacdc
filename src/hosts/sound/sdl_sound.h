#pragma once

#include <SDL_audio.h>
#include <samplerate.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sound/card_sample_queue.h"
#include "sound/sound_output.h"

namespace hosts {

// The card's output on SDL's audio device, at the device's own rate: the
// card's samples are resampled with libsamplerate straight into SDL's
// buffer, the ratio bent by the pacer.
//
// From the card to the speaker: as for PulseSound up to the ring; then some
// 5 ms in the resampler, SDL's period, and the sound server's buffer of as
// much again.
class SdlSound final : public SoundOutput {
 public:
  // The default output device at its own rate, running; nothing, with the
  // reason, when there is none.
  static std::unique_ptr<SdlSound> open(std::string& error);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  void play(const machine::AudioBlock& block) override { queue_.play(block); }
  void stop() override;
  void close_device() override;
  [[nodiscard]] SoundStats stats() const override { return queue_.stats(); }
  [[nodiscard]] int device_rate() const override { return device_format_.freq; }
  void set_emulated_clock(EmulatedClock clock) override { queue_.set_emulated_clock(std::move(clock)); }

 private:
  SdlSound();

  [[nodiscard]] bool open_device(std::string& error);
  static void SDLCALL fill_callback(void* self, Uint8* stream, int bytes);
  // SDL's audio thread: resampled sound, or silence.
  void fill(float* out, std::size_t frames);
  [[nodiscard]] bool make_resampler();
  std::size_t resample_into(float* out, std::size_t frames);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec device_format_{};
  CardSampleQueue queue_;
  // SDL's audio thread's own, under the queue's request lock.
  SRC_STATE* resampler_ = nullptr;
  machine::EmuTime resampler_period_ = 0;
  double base_ratio_ = 1.0;
  std::vector<float> input_;
};

}  // namespace hosts
