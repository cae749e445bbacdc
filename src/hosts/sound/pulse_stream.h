#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct pa_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;
struct timeval;

namespace hosts {

// A playback stream of the card's own samples (unsigned 8-bit mono, at the
// card's rate) on a PulseAudio server (PipeWire answers as one too), with
// buffer sizes of its own. The server converts them to its sink's rate and
// format, as it does for any stream whose rate is not the sink's; the
// stream's rate is changed as the card's changes and by the few hundredths
// of a per cent that keep the ring before it at its target
// (PA_STREAM_VARIABLE_RATE), so no resampling is done on our side.
//
// The server holds kBufferMs with a least request of kRequestMs; with
// PA_STREAM_ADJUST_LATENCY it asks for about kServerRequestMs at a time. A
// larger buffer and a smaller least request both wake the server less often
// (docs/window-and-sound-measurements.md has the figures). 70 ms, where a
// stream answered at once had 54: the requests wait for the machine's next
// wake-up, up to a picture (17 ms), and 54 ran the server dry about once a
// second; the card-to-sink delay stays near 50 ms, as the samples reach the
// ring before their time (see PulseSound) and the server's buffer is seldom
// full.
//
// The stream has no thread of its own: its main loop (libpulse's plain
// one) runs only in open() and in serve(), which the thread that runs the
// machine calls at each of its wake-ups, once a picture; so the server's
// requests wait in the socket until then, and nothing wakes for them alone.
// `fill` is called from serve() for each request read, with room for the
// samples asked for; it says how many it filled (the server asks again for
// the rest) and the rate at which they are to play, 0 for the rate as it
// was. The stream is used on one thread at a time.
//
// When the server goes away (it was restarted, or ended) or drops the
// stream, the loss is said on stderr once and serve() tries to connect
// again every kRetrySeconds, never waiting for the server: the machine goes
// on handing its samples to the ring, unheard. Once a stream plays again,
// that is said too.
class PulseStream {
 public:
  struct Filled {
    std::size_t samples = 0;
    std::uint32_t rate = 0;
  };
  using Fill = Filled (*)(void* context, std::uint8_t* out, std::size_t samples);

  static constexpr double kBufferMs = 70.0;
  static constexpr double kRequestMs = 6.0;
  // What the server asks for at a time: its sink is given half of what the
  // buffer holds beyond twice the least request.
  static constexpr double kServerRequestMs = (kBufferMs - 2 * kRequestMs) / 2;
  // The rate before the card has played: the one the program uses.
  static constexpr std::uint32_t kFirstRate = 10'000;
  static constexpr std::uint8_t kSilence = 0x80;
  static constexpr int kRetrySeconds = 1;

  // The stream on the default server and sink, running; nothing, with the
  // reason, when there is no server.
  static std::unique_ptr<PulseStream> open(Fill fill, void* context, std::string& error);
  ~PulseStream();
  PulseStream(const PulseStream&) = delete;
  PulseStream& operator=(const PulseStream&) = delete;

  // Reads what the server sent and answers its requests; never waits.
  void serve();
  // No more calls of `fill` after this returns.
  void stop();

 private:
  PulseStream(Fill fill, void* context);
  [[nodiscard]] bool connect(std::string& error);
  bool give_up(std::string& error);
  // A context on the default server, connecting; false when it cannot even
  // begin to.
  [[nodiscard]] bool make_context();
  // The context ready: the stream, connecting.
  [[nodiscard]] bool make_stream();
  // Lets go of the stream and the context, their calls first.
  void drop_server();
  static void on_context_state(pa_context* server, void* self);
  static void on_stream_state(pa_stream* stream, void* self);
  static void on_retry(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
  // Once playing: the server or the stream is gone.
  void lost();
  void retry_later();
  static void on_write(pa_stream* stream, std::size_t bytes, void* self);
  // What is written from now on plays at `hz`.
  void set_rate(std::uint32_t hz);

  Fill fill_;
  void* context_;
  std::atomic<bool> stopped_{false};
  std::uint32_t rate_ = kFirstRate;
  pa_mainloop* mainloop_ = nullptr;
  pa_context* server_ = nullptr;
  pa_stream* stream_ = nullptr;
  // Once open() has returned:
  bool watching_ = false;      // a loss is noticed (not while opening)
  bool reconnecting_ = false;  // the loss said, not yet the return
  pa_time_event* retry_ = nullptr;
};

}  // namespace hosts
