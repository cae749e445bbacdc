#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sound/card_sample_queue.h"
#include "sound/pulse_stream.h"
#include "sound/sound_output.h"

namespace hosts {

// The card's output on a PulseAudio server, in a stream of our own
// (PulseStream), whose buffer sizes SDL would not let us choose: it takes
// the card's very samples, and the server converts them to its sink's rate,
// at the card's rate bent a little by the pacer.
//
// From the card to the speaker: the card's samples reach the ring when the
// machine begins to idle towards their time, which it does for most of each
// retrace, so they come up to a retrace (14 ms) early; they wait there about
// the target (a request and a retrace), less how early they came; then in
// the stream's buffer of PulseStream::kBufferMs.
class PulseSound final : public SoundOutput {
 public:
  // The stream on the default server and sink, running; nothing, with the
  // reason, when there is no server.
  static std::unique_ptr<PulseSound> open(std::string& error);
  ~PulseSound() override;
  PulseSound(const PulseSound&) = delete;
  PulseSound& operator=(const PulseSound&) = delete;

  void play(const machine::AudioBlock& block) override { queue_.play(block); }
  void serve() override;
  void stop() override;
  void close_device() override { stream_.reset(); }
  [[nodiscard]] SoundStats stats() const override { return queue_.stats(); }
  [[nodiscard]] int device_rate() const override { return static_cast<int>(PulseStream::kFirstRate); }
  void set_emulated_clock(EmulatedClock clock) override { queue_.set_emulated_clock(std::move(clock)); }

 private:
  PulseSound() = default;

  static PulseStream::Filled fill(void* self, std::uint8_t* out, std::size_t samples);
  // In serve(): how many samples were given, and the rate for the stream (0
  // before the card has played).
  [[nodiscard]] PulseStream::Filled fill_card_samples(std::uint8_t* out, std::size_t samples);

  CardSampleQueue queue_;
  // The rate the stream was told last (0: none yet).
  std::uint32_t told_rate_ = 0;
  // Last, so that it goes first: it fills from the queue.
  std::unique_ptr<PulseStream> stream_;
};

}  // namespace hosts
