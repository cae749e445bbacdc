#pragma once

#include <SDL_audio.h>
#include <soxr.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "devices/audio_sink.h"
#include "window/audio_pacer.h"

namespace hosts {

// The sound card's output on the host's audio device. The card's blocks
// arrive on the demo thread, which only hands their samples over; a thread
// of this class's own resamples them with libsoxr (variable rate) to the
// device's rate, its ratio bent a little by the AudioPacer, and puts them
// into SDL's queue; SDL's audio thread only drains that queue. (Resampling
// to 48,000 Hz costs more than the rest of the music together, so it is kept
// off the demo thread.) A sample reaches
// the queue at most a retrace (14 ms) after the card played it; it finds
// about 15 ms waiting there as each block comes (the pacer keeps it there),
// then the device's buffer of 480 frames (10 ms at 48,000 Hz) and the
// resampler's delay of about two milliseconds: at most some 45 ms from the
// card to the speaker, 30 on average.
//
// SDL's own audio stream is not used for the resampling: SDL 2 holds back
// 512 input samples in it, 51 ms at the card's 10,000 Hz, and lets them out
// in bursts, which alone would break the latency.
class SdlAudio final : public emu::AudioSink {
 public:
  struct Stats {
    std::uint64_t blocks = 0;
    double min_queued_ms = 0;
    double max_queued_ms = 0;
    double mean_queued_ms = 0;
    double device_buffer_ms = 0;
    std::uint64_t underruns = 0;
    std::uint64_t resets = 0;
    double min_correction = 0;
    double max_correction = 0;
    double last_correction = 0;
  };

  // Opens the default output device; nothing, with the reason, when there is
  // none. SDL's dummy and disk drivers count as devices when SDL_AUDIODRIVER
  // names them; SDL never picks them by itself.
  static std::unique_ptr<SdlAudio> open(std::string& error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Demo thread: hands the samples over.
  void play(const emu::AudioBlock& block) override;

  // Ends the resampling thread; then the figures are final.
  void stop();
  [[nodiscard]] Stats stats() const;
  [[nodiscard]] const SDL_AudioSpec& device_format() const { return device_format_; }

 private:
  SdlAudio(SDL_AudioDeviceID device, const SDL_AudioSpec& obtained);

  void resample_handed_over();
  [[nodiscard]] double queued_ms() const;
  void keep_queue_in_bounds(double queued);
  bool make_resampler(emu::EmuTime period);
  void resample(std::span<const std::uint8_t> samples);
  void queue_silence(double ms);
  void note(double queued);

  SDL_AudioDeviceID device_;
  SDL_AudioSpec device_format_;
  soxr_t resampler_ = nullptr;
  emu::EmuTime resampler_period_ = 0;
  double base_ratio_ = 1.0;
  bool running_ = false;
  AudioPacer pacer_;
  std::vector<float> input_;
  std::vector<float> output_;
  Stats stats_;
  double queued_sum_ms_ = 0;

  // The hand-over from the demo thread.
  std::mutex mutex_;
  std::condition_variable handed_over_;
  bool stopping_ = false;
  std::vector<std::uint8_t> handed_;
  emu::EmuTime handed_period_ = 0;
  std::vector<std::uint8_t> taken_;
  std::thread thread_;
};

}  // namespace hosts
