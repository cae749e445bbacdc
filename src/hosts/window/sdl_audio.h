#pragma once

#include <SDL_audio.h>
#include <samplerate.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/audio_sink.h"
#include "window/audio_pacer.h"
#include "window/pulse_output.h"
#include "window/sample_ring.h"

namespace hosts {

// The sound card's output on the host's audio device. The card's samples
// arrive on the demo thread, which only appends them to a ring; when the
// device asks for sound, the device's thread takes them from there, the
// AudioPacer keeping what waits in the ring near its target. On a PulseAudio
// server the device is a stream of our own (PulseOutput), whose buffer sizes
// SDL would not let us choose: it takes the card's very samples, and the
// server converts them to its sink's rate, at the card's rate bent a little
// by the pacer. Elsewhere it is SDL's, and they are resampled with
// libsamplerate straight into SDL's buffer, the ratio bent by the pacer. No
// thread of ours is woken for the sound, and the sound is buffered once,
// not in a queue of ours and again in SDL's.
//
// From the card to the speaker: the card's samples reach the ring when the
// machine begins to idle towards their time, which it does for most of each
// retrace, so they come up to a retrace (14 ms) early; they wait there about
// the target (a request and a retrace), less how early they came; then in
// the device's buffer: PulseOutput's 54 ms, or (after some 5 ms in the
// resampler) SDL's period and the sound server's buffer of as much again.
//
// libsoxr was used first: its variable-rate resampler holds 24 ms of input,
// its fixed-rate ones 60 to 200 ms, where libsamplerate's fastest sinc holds
// 5. SDL's own audio stream holds back 512 input samples, 51 ms at the
// card's 10,000 Hz, and lets them out in bursts.
class SdlAudio final : public machine::AudioSink {
 public:
  using Clock = std::chrono::steady_clock;

  struct Stats {
    // The device's requests for sound since the card's sound began, and what
    // waited in the ring at each, in milliseconds of the card's sound.
    std::uint64_t requests = 0;
    double min_waiting_ms = 0;
    double max_waiting_ms = 0;
    double mean_waiting_ms = 0;
    double device_buffer_ms = 0;
    // Requests that found less than they needed, and cut-backs of a ring
    // that held far more than its target, once the device had settled.
    std::uint64_t underruns = 0;
    std::uint64_t resets = 0;
    // On PulseAudio: requests answered with less than they asked for, but
    // enough that the server's buffer did not run low: not heard.
    std::uint64_t short_answers = 0;
    // The card's sound dropped while the device was still settling, in its
    // first seconds: what the card played before the device took any.
    double dropped_settling_ms = 0;
    // On PulseAudio: how often the stream was told another rate.
    std::uint64_t rate_changes = 0;
    double min_correction = 0;
    double max_correction = 0;
    double last_correction = 0;
    // The emulated times of the first sample handed over (negative when
    // none) and of the end of the last, and how many there were: the card's
    // own clock, which a recording of the speaker is matched against.
    machine::EmuTime first_sample = -1;
    machine::EmuTime last_sample_end = -1;
    std::uint64_t samples = 0;
  };

  // Opens the default output device at its own rate; nothing, with the
  // reason, when there is none. SDL's dummy and disk drivers count as
  // devices when SDL_AUDIODRIVER names them; SDL never picks them by itself.
  static std::unique_ptr<SdlAudio> open(std::string& error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Demo thread: hands the samples over.
  void play(const machine::AudioBlock& block) override;

  // Stops taking sound; then the figures are final.
  void stop();
  // Closes the device for good, when the card is known to stay silent: a
  // stream that plays silence still wakes the sound server for every
  // request. Samples that come after all are dropped.
  void close_device();
  [[nodiscard]] Stats stats() const;
  [[nodiscard]] const SDL_AudioSpec& device_format() const { return device_format_; }

 private:
  SdlAudio();

  [[nodiscard]] bool open_pulse();
  [[nodiscard]] bool open_sdl(std::string& error);
  static void SDLCALL fill_callback(void* self, Uint8* stream, int bytes);
  static PulseOutput::Filled fill_pulse(void* self, std::uint8_t* out, std::size_t samples);
  // The device's thread: SDL's, whose device takes resampled sound, or the
  // PulseAudio stream's, which takes the card's samples.
  void fill(float* out, std::size_t frames);
  // How many samples were given, and the rate for the stream (0 before the
  // card has played).
  [[nodiscard]] PulseOutput::Filled fill_card_samples(std::uint8_t* out, std::size_t samples);
  [[nodiscard]] bool begin_request(double request_ms);
  void end_request(std::size_t made, std::size_t wanted);
  [[nodiscard]] bool make_resampler();
  std::size_t take_into(std::uint8_t* out, std::size_t samples);
  // Milliseconds of the card's sound in `samples` of the ring.
  [[nodiscard]] double ring_ms(std::size_t samples) const;
  [[nodiscard]] double waiting_ms() const;
  [[nodiscard]] bool settling() const;
  void keep_ring_in_bounds(double start_ms);
  void drop_to(double ms);
  std::size_t resample_into(float* out, std::size_t frames);
  void note(double waiting);

  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<PulseOutput> pulse_;
  SDL_AudioSpec device_format_{};
  SampleRing ring_;
  // Written by the demo thread, read by SDL's.
  std::atomic<machine::EmuTime> period_{0};
  std::atomic<machine::EmuTime> first_sample_{-1};
  // The demo thread's own; read once it has stopped.
  machine::EmuTime last_sample_end_ = -1;
  std::uint64_t samples_ = 0;

  // The device's thread, and stats(), under the lock.
  mutable std::mutex fill_mutex_;
  // The period of the card's samples in the ring, as at this request.
  machine::EmuTime ring_period_ = 0;
  // The rate the PulseAudio stream was told last (0: none yet).
  std::uint32_t told_rate_ = 0;
  SRC_STATE* resampler_ = nullptr;
  machine::EmuTime resampler_period_ = 0;
  double base_ratio_ = 1.0;
  bool playing_ = false;
  Clock::time_point opened_{};
  AudioPacer pacer_;
  std::vector<float> input_;
  Stats stats_;
  double waiting_sum_ms_ = 0;
};

}  // namespace hosts
