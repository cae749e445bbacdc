#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "devices/audio_sink.h"
#include "devices/vga_timing.h"
#include "sound/audio_pacer.h"
#include "sound/sample_ring.h"
#include "sound/sound_output.h"

namespace hosts {

// The card's samples on their way to a sound device: the demo thread hands
// them over into a ring, and the device's thread takes them at its requests,
// the AudioPacer keeping what waits in the ring near its target. Sound
// begins once the target waits, stops (silence) when a request finds too
// little, and what piles up far above the target is cut back.
//
// The device's thread holds hold_for_request() over each request and calls
// the methods marked "request" only then; stats() waits for a request in
// progress.
class CardSampleQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // What waits in the ring as the device asks, beyond what one request
  // takes: a retrace (the card's samples arrive once a retrace) and a margin
  // for a late demo thread.
  static constexpr double kTargetAboveRequestMs = 16.0;
  // The card's samples reach the ring up to a retrace before their time.
  static constexpr double kRetraceMs =
      1000.0 * machine::vga_timing::kDotsPerFrame / machine::vga_timing::kDotClockHz;

  // Demo thread: hands the samples over.
  void play(const machine::AudioBlock& block);

  // Once the device is open, whose requests take `request_ms` and whose
  // buffer holds `device_buffer_ms`: the target follows the request, and the
  // device's first seconds of settling count from now. (A device that asks
  // before this finds the pacer's default target.)
  void device_opened(double request_ms, double device_buffer_ms);

  // Any thread, once: the clock that tells how far before their time the
  // newest samples came. In the window a retrace that is not shown runs
  // with the one before it (WindowHost::kRunAhead), so samples come up to a
  // retrace earlier still, once in a few retraces; a ring cut back as sound
  // begins keeps what came earlier than a retrace before its time, so that a
  // cut just after such samples came leaves as much behind them as one at
  // any other moment. Without a clock nothing is kept for that.
  void set_emulated_clock(EmulatedClock clock);

  [[nodiscard]] std::unique_lock<std::mutex> hold_for_request() { return std::unique_lock(mutex_); }

  // Request: takes the period of the card's samples in the ring as it is
  // now; false before the card has played.
  [[nodiscard]] bool take_period();
  [[nodiscard]] machine::EmuTime period() const { return ring_period_; }
  // Request: milliseconds of the card's sound in `samples` of the ring.
  [[nodiscard]] double ring_ms(std::size_t samples) const;
  // Request: whether the card's sound is taken now, for a request of
  // `request_ms`, rather than silence.
  [[nodiscard]] bool begin_request(double request_ms);
  // Request: `made` of the `wanted` samples were given.
  void end_request(std::size_t made, std::size_t wanted);
  // Request: copies from the ring until `samples` are taken or the ring is
  // empty; returns how many were.
  std::size_t take_into(std::uint8_t* out, std::size_t samples);
  // Request: the oldest waiting samples in one piece, at most `most`, and
  // letting go of them.
  [[nodiscard]] std::span<const std::uint8_t> front(std::size_t most) const { return ring_.front(most); }
  void pop(std::size_t count) { ring_.pop(count); }
  // Request: the pacer's factor for the rate (see AudioPacer).
  [[nodiscard]] double ratio_factor() const { return pacer_.ratio_factor(); }
  void count_short_answer() { ++stats_.short_answers; }
  void count_rate_change() { ++stats_.rate_changes; }

  // Any thread.
  [[nodiscard]] SoundStats stats() const;

 private:
  [[nodiscard]] double waiting_ms() const;
  [[nodiscard]] bool settling() const;
  // How much of the ring came more than a retrace before its time.
  [[nodiscard]] double earlier_than_a_retrace_ms() const;
  void keep_ring_in_bounds(double start_ms);
  void drop_to(double ms);
  void note(double waiting);

  SampleRing ring_;
  // Written by the demo thread, read by the device's.
  std::atomic<machine::EmuTime> period_{0};
  std::atomic<machine::EmuTime> first_sample_{-1};
  // Written by the demo thread only; stats() may read them on any thread.
  std::atomic<machine::EmuTime> last_sample_end_{-1};
  std::atomic<std::uint64_t> samples_{0};

  // The device's thread, and stats(), under the lock.
  mutable std::mutex mutex_;
  // The period of the card's samples in the ring, as at this request.
  machine::EmuTime ring_period_ = 0;
  bool playing_ = false;
  Clock::time_point opened_{};
  AudioPacer pacer_;
  EmulatedClock clock_;
  SoundStats stats_;
  double waiting_sum_ms_ = 0;
};

}  // namespace hosts
