#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace hosts {

// A playback stream of float mono samples on a PulseAudio server (PipeWire
// answers as one too), with buffer sizes of its own. SDL 2 gives the server
// a buffer of one period and leaves the request size to it, which makes the
// server's sink wake every quarter of that buffer and ask in pieces of that
// size: some 600 wake-ups a second at 13 ms. Here the server holds
// kBufferMs with a least request of kRequestMs. With PA_STREAM_ADJUST_LATENCY
// the server gives its sink half of what the buffer holds beyond twice the
// least request, and asks for what the sink takes at each wake-up: about
// kServerRequestMs at a time (measured: 12 ms pieces for 36/6, 8 ms for 32/8,
// 11 to 20 ms, 16 on average, for 44/6). A smaller least request thus makes
// the server wake less often for the same buffer.
//
// `fill` is called on the stream's own thread (libpulse's threaded main
// loop) whenever the server asks for sound, with the frames to fill.
class PulseOutput {
 public:
  using Fill = void (*)(void* context, float* out, std::size_t frames);

  static constexpr double kBufferMs = 36.0;
  static constexpr double kRequestMs = 6.0;
  static constexpr double kServerRequestMs = (kBufferMs - 2 * kRequestMs) / 2;
  static constexpr int kRate = 48'000;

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

  Fill fill_;
  void* context_;
  std::atomic<bool> stopped_{false};
  pa_threaded_mainloop* mainloop_ = nullptr;
  pa_context* server_ = nullptr;
  pa_stream* stream_ = nullptr;
};

}  // namespace hosts
