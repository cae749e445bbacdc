#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace hosts {

// A playback stream of the card's own samples (unsigned 8-bit mono, at the
// card's rate) on a PulseAudio server (PipeWire answers as one too), with
// buffer sizes of its own. The server converts them to its sink's rate and
// format, as it does for any stream whose rate is not the sink's (Debian's
// PulseAudio with speex at quality 1); the stream's rate is changed as the
// card's changes and by the few hundredths of a per cent that keep the ring
// before it at its target (PA_STREAM_VARIABLE_RATE). So no resampling is
// done on our side: libsamplerate, which did it here before, cost libpulse's
// thread about half of its 1.1-1.2 % of a core.
//
// SDL 2 gives the server a buffer of one period and leaves the request size
// to it, which makes the server's sink wake every quarter of that buffer and
// ask in pieces of that size: some 600 wake-ups a second at 13 ms. Here the
// server holds kBufferMs with a least request of kRequestMs. With
// PA_STREAM_ADJUST_LATENCY the server gives its sink half of what the buffer
// holds beyond twice the least request, and asks for what the sink takes at
// each wake-up: about kServerRequestMs at a time (measured: 12 ms pieces for
// 36/6, 8 ms for 32/8, 11 to 20 ms, 16 on average, for 44/6). A smaller least
// request thus makes the server wake less often for the same buffer, and so
// does a larger buffer: each piece wakes both of the server's threads twice.
// 54 ms (pieces of 21) fits since the card's samples reach the ring before
// their time (see SdlAudio).
//
// `fill` is called on the stream's own thread (libpulse's threaded main
// loop) whenever the server asks for sound, with room for the samples asked
// for; it says how many it filled (the server asks again for the rest) and
// the rate at which they are to play, 0 for the rate as it was.
class PulseOutput {
 public:
  struct Filled {
    std::size_t samples = 0;
    std::uint32_t rate = 0;
  };
  using Fill = Filled (*)(void* context, std::uint8_t* out, std::size_t samples);

  static constexpr double kBufferMs = 54.0;
  static constexpr double kRequestMs = 6.0;
  static constexpr double kServerRequestMs = (kBufferMs - 2 * kRequestMs) / 2;
  // The rate before the card has played: the one the program uses.
  static constexpr std::uint32_t kFirstRate = 10'000;
  static constexpr std::uint8_t kSilence = 0x80;

  // The stream on the default server and sink, running; nothing, with the
  // reason, when there is no server.
  static std::unique_ptr<PulseOutput> open(Fill fill, void* context, std::string& error);
  ~PulseOutput();
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // No more calls of `fill` after this returns.
  void stop();

 private:
  PulseOutput(Fill fill, void* context);
  [[nodiscard]] bool connect(std::string& error);
  bool give_up(std::string& error);
  static void on_write(pa_stream* stream, std::size_t bytes, void* self);
  // On the stream's thread: what is written from now on plays at `hz`.
  void set_rate(std::uint32_t hz);

  Fill fill_;
  void* context_;
  std::atomic<bool> stopped_{false};
  std::uint32_t rate_ = kFirstRate;  // the stream's thread's own
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* server_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace hosts
