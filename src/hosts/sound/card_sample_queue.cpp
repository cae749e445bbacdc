#include "sound/card_sample_queue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hosts {

namespace {

// Past this much above the target the ring is cut back to it: the demo
// thread ran ahead in a burst, or the device stalled.
constexpr double kMostAboveTargetMs = 60.0;
// A PulseAudio sink that was idle takes the first buffer of a new stream and
// then asks for nothing for one to two seconds; what the card plays meanwhile
// cannot be heard in time, and is dropped rather than heard late.
constexpr auto kSettlingTime = std::chrono::milliseconds(2500);

}  // namespace

void CardSampleQueue::play(const machine::AudioBlock& block) {
  if (block.samples.empty()) return;
  machine::EmuTime none = -1;
  first_sample_.compare_exchange_strong(none, block.start, std::memory_order_relaxed);
  period_.store(block.period, std::memory_order_release);
  samples_.fetch_add(block.samples.size(), std::memory_order_relaxed);
  last_sample_end_.store(block.start + static_cast<machine::EmuTime>(block.samples.size()) * block.period,
                         std::memory_order_relaxed);
  // A ring full to the brim means the device has stopped asking for seconds;
  // the newest samples are lost then, and the reader cuts back what is left.
  static_cast<void>(ring_.push(block.samples));
}

void CardSampleQueue::device_opened(double request_ms, double device_buffer_ms) {
  // The device's thread may be asking already.
  const std::lock_guard lock(mutex_);
  AudioPacer::Settings settings;
  settings.target_ms = request_ms + kTargetAboveRequestMs;
  pacer_ = AudioPacer(settings);
  opened_ = Clock::now();
  stats_.device_buffer_ms = device_buffer_ms;
}

bool CardSampleQueue::take_period() {
  ring_period_ = period_.load(std::memory_order_acquire);
  return ring_period_ > 0;
}

double CardSampleQueue::ring_ms(std::size_t samples) const {
  return static_cast<double>(samples) * static_cast<double>(ring_period_) /
         static_cast<double>(machine::kMillisecond);
}

double CardSampleQueue::waiting_ms() const { return ring_ms(ring_.size()); }

bool CardSampleQueue::settling() const { return Clock::now() - opened_ < kSettlingTime; }

void CardSampleQueue::set_emulated_clock(EmulatedClock clock) {
  const std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

double CardSampleQueue::earlier_than_a_retrace_ms() const {
  if (!clock_) return 0.0;
  const machine::EmuTime ahead = last_sample_end_.load(std::memory_order_relaxed) - clock_();
  return std::max(0.0, static_cast<double>(ahead) / static_cast<double>(machine::kMillisecond) - kRetraceMs);
}

void CardSampleQueue::drop_to(double ms) {
  // Rounded up, so that what is kept is never below `ms`.
  const auto keep = static_cast<std::size_t>(
      std::ceil(ms * static_cast<double>(machine::kMillisecond) / static_cast<double>(ring_period_)));
  const std::size_t waiting = ring_.size();
  if (waiting > keep) ring_.pop(waiting - keep);
}

// Cuts what waits back to the target when it is far above it, and when
// sound begins (again) above what it begins with: what piled up while the
// device asked for nothing, or what the demo thread handed over late, after
// the device had run dry and played silence in its place.
void CardSampleQueue::keep_ring_in_bounds(double start_ms) {
  const double waiting = waiting_ms();
  const double target = pacer_.target_ms();
  const double start_keep = start_ms + earlier_than_a_retrace_ms();
  const bool restart_above = !playing_ && waiting > start_keep;
  if (waiting <= target + kMostAboveTargetMs && !restart_above) return;
  const double keep = restart_above ? start_keep : target;
  if (settling()) {
    stats_.dropped_settling_ms += waiting - keep;
  } else if (!restart_above) {
    ++stats_.resets;
  }
  drop_to(keep);
}

void CardSampleQueue::note(double waiting) {
  if (stats_.requests == 0 || waiting < stats_.min_waiting_ms) stats_.min_waiting_ms = waiting;
  stats_.max_waiting_ms = std::max(stats_.max_waiting_ms, waiting);
  stats_.min_correction = std::min(stats_.min_correction, pacer_.correction());
  stats_.max_correction = std::max(stats_.max_correction, pacer_.correction());
  waiting_sum_ms_ += waiting;
  ++stats_.requests;
}

// Sound begins with the target waiting, or with enough for this request and
// as much to spare: a sound server that ran dry (as after its pause at a
// stream's start) asks to refill its whole buffer at once.
bool CardSampleQueue::begin_request(double request_ms) {
  const double start_ms = std::max(pacer_.target_ms(), request_ms + kTargetAboveRequestMs);
  keep_ring_in_bounds(start_ms);
  if (!playing_ && waiting_ms() >= start_ms) playing_ = true;
  if (!playing_) return false;
  const double waiting = waiting_ms();
  note(waiting);
  pacer_.observe(waiting);
  return true;
}

// A request that found less than it needed: silence until the ring holds
// enough again.
void CardSampleQueue::end_request(std::size_t made, std::size_t wanted) {
  if (made >= wanted) return;
  ++stats_.underruns;
  playing_ = false;
}

std::size_t CardSampleQueue::take_into(std::uint8_t* out, std::size_t samples) {
  std::size_t taken = 0;
  while (taken < samples) {
    const std::span<const std::uint8_t> piece = ring_.front(samples - taken);
    if (piece.empty()) break;
    std::copy(piece.begin(), piece.end(), out + taken);
    ring_.pop(piece.size());
    taken += piece.size();
  }
  return taken;
}

SoundStats CardSampleQueue::stats() const {
  std::unique_lock lock(mutex_);
  SoundStats stats = stats_;
  stats.mean_waiting_ms = stats_.requests > 0 ? waiting_sum_ms_ / static_cast<double>(stats_.requests) : 0.0;
  stats.last_correction = pacer_.correction();
  lock.unlock();
  stats.first_sample = first_sample_.load(std::memory_order_relaxed);
  stats.last_sample_end = last_sample_end_.load(std::memory_order_relaxed);
  stats.samples = samples_.load(std::memory_order_relaxed);
  return stats;
}

}  // namespace hosts
