#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/audio_sink.h"

namespace hosts {

// Emulated time on the host's clock now; any thread.
using EmulatedClock = std::function<machine::EmuTime()>;

// How the sound went, for measuring it.
struct SoundStats {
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

// The sound card's output on the host's audio device. The card's samples
// arrive on the thread that runs the machine, which only appends them to a
// ring (see CardSampleQueue); the device takes them from there when it asks
// for sound: SDL's on its own thread, a PulseAudio stream in serve(), on the
// machine's thread at its wake-ups. No thread is woken for the sound alone,
// and the sound is buffered once, not in a queue of ours and again in the
// device's.
//
// Two devices play it: a PulseAudio stream of our own (PulseSound), and
// SDL's audio device (SdlSound) where no PulseAudio server answers.
class SoundOutput : public machine::AudioSink {
 public:
  // On the thread that plays, at each of its wake-ups (once a picture): the
  // device's requests since the last are answered. Never waits; a device
  // with a thread of its own needs nothing.
  virtual void serve() {}
  // Stops taking sound; then the figures are final.
  virtual void stop() = 0;
  // Closes the device for good, when the card is known to stay silent: a
  // stream that plays silence still wakes the sound server for every
  // request. Samples that come after all are dropped; a second call does
  // nothing.
  virtual void close_device() = 0;
  [[nodiscard]] virtual SoundStats stats() const = 0;
  // The rate the device was opened at, in hertz.
  [[nodiscard]] virtual int device_rate() const = 0;
  // Any thread, before the card plays: emulated time on the host's clock
  // (see CardSampleQueue::set_emulated_clock).
  virtual void set_emulated_clock(EmulatedClock clock) = 0;
};

// The default output, running: a PulseAudio stream where SDL would pick its
// PulseAudio output (SDL_AUDIODRIVER unset or naming it) and a server
// answers, SDL's audio device otherwise; nothing, with SDL's reason, when
// neither opens. SDL's dummy and disk drivers count as devices when
// SDL_AUDIODRIVER names them; SDL never picks them by itself.
[[nodiscard]] std::unique_ptr<SoundOutput> open_sound_output(std::string& error);

}  // namespace hosts
