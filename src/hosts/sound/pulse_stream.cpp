#include "sound/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdio>

namespace hosts {

namespace {

constexpr const char* kLostNote =
    "kypsnow: the sound server went away; the music goes on silently until it returns\n";
constexpr const char* kBackNote = "kypsnow: the sound server is back; so is the music\n";

std::string server_error(pa_context* server) { return pa_strerror(pa_context_errno(server)); }

// Runs the main loop until `state()` is `ready`; false when it turns bad on
// the way, or the main loop fails.
template <typename State, typename GetState, typename IsGood>
bool wait_for(pa_mainloop* mainloop, GetState state, IsGood is_good, State ready) {
  for (;;) {
    const State now = state();
    if (now == ready) return true;
    if (!is_good(now)) return false;
    if (pa_mainloop_iterate(mainloop, 1, nullptr) < 0) return false;
  }
}

// The most rounds of the main loop that one serve() makes: each reads what
// the server sent and answers its requests; a few are enough to empty it.
constexpr int kServeRounds = 8;

}  // namespace

PulseStream::PulseStream(Fill fill, void* context) : fill_(fill), context_(context) {}

std::unique_ptr<PulseStream> PulseStream::open(Fill fill, void* context, std::string& error) {
  std::unique_ptr<PulseStream> output(new PulseStream(fill, context));
  if (!output->connect(error)) return nullptr;
  return output;
}

// Connects and starts the stream, running the main loop until each step is
// done; on a failure the destructor takes down what was made.
bool PulseStream::connect(std::string& error) {
  mainloop_ = pa_mainloop_new();
  if (mainloop_ == nullptr) {
    error = "no PulseAudio main loop";
    return false;
  }
  if (!make_context()) {
    error = server_ == nullptr ? "no PulseAudio context" : server_error(server_);
    return false;
  }
  if (!wait_for(
          mainloop_, [this] { return pa_context_get_state(server_); },
          [](pa_context_state_t state) { return PA_CONTEXT_IS_GOOD(state); }, PA_CONTEXT_READY)) {
    return give_up(error);
  }
  if (!make_stream()) return give_up(error);
  if (!wait_for(
          mainloop_, [this] { return pa_stream_get_state(stream_); },
          [](pa_stream_state_t state) { return PA_STREAM_IS_GOOD(state); }, PA_STREAM_READY)) {
    return give_up(error);
  }
  watching_ = true;
  return true;
}

bool PulseStream::make_context() {
  server_ = pa_context_new(pa_mainloop_get_api(mainloop_), "kypsnow");
  if (server_ == nullptr) return false;
  pa_context_set_state_callback(server_, &PulseStream::on_context_state, this);
  // No server of its own is started for us: without one SDL picks another output.
  return pa_context_connect(server_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

bool PulseStream::make_stream() {
  const pa_sample_spec sample_format{PA_SAMPLE_U8, kFirstRate, 1};
  stream_ = pa_stream_new(server_, "kypsnow", &sample_format, nullptr);
  if (stream_ == nullptr) return false;
  rate_ = kFirstRate;
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength =
      static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(kBufferMs * 1000), &sample_format));
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq =
      static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(kRequestMs * 1000), &sample_format));
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  pa_stream_set_state_callback(stream_, &PulseStream::on_stream_state, this);
  pa_stream_set_write_callback(stream_, &PulseStream::on_write, this);
  // The buffer is the whole latency, the sink's share included.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_VARIABLE_RATE);
  return pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) >= 0;
}

void PulseStream::drop_server() {
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (server_ != nullptr) {
    pa_context_set_state_callback(server_, nullptr, nullptr);
    pa_context_disconnect(server_);
    pa_context_unref(server_);
    server_ = nullptr;
  }
}

// Wakes open() at each step; once it has returned, watches for the loss of
// the server and, after one, for its return.
void PulseStream::on_context_state(pa_context* server, void* self) {
  auto* output = static_cast<PulseStream*>(self);
  if (!output->watching_ || server != output->server_) return;
  const pa_context_state_t state = pa_context_get_state(server);
  if (!PA_CONTEXT_IS_GOOD(state)) {
    output->lost();
  } else if (state == PA_CONTEXT_READY && output->reconnecting_ && output->stream_ == nullptr) {
    if (!output->make_stream()) output->lost();
  }
}

void PulseStream::on_stream_state(pa_stream* stream, void* self) {
  auto* output = static_cast<PulseStream*>(self);
  if (!output->watching_ || stream != output->stream_) return;
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (!PA_STREAM_IS_GOOD(state)) {
    output->lost();
  } else if (state == PA_STREAM_READY && output->reconnecting_) {
    output->reconnecting_ = false;
    std::fputs(kBackNote, stderr);
  }
}

// Said once for each loss; the stream and the context are let go of at the
// retry, outside their own calls.
void PulseStream::lost() {
  if (stopped_) return;
  if (!reconnecting_) {
    reconnecting_ = true;
    std::fputs(kLostNote, stderr);
  }
  retry_later();
}

void PulseStream::retry_later() {
  timeval when{};
  pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(kRetrySeconds) * PA_USEC_PER_SEC);
  pa_mainloop_api* api = pa_mainloop_get_api(mainloop_);
  if (retry_ == nullptr) {
    retry_ = api->time_new(api, &when, &PulseStream::on_retry, this);
  } else {
    api->time_restart(retry_, &when);
  }
}

void PulseStream::on_retry(pa_mainloop_api* /*api*/, pa_time_event* /*event*/, const struct timeval* /*when*/,
                           void* self) {
  auto* output = static_cast<PulseStream*>(self);
  if (output->stopped_ || !output->reconnecting_) return;
  output->drop_server();
  // A server still missing fails the connection, which comes back to lost().
  if (!output->make_context()) output->retry_later();
}

// After a failure: the server's reason.
bool PulseStream::give_up(std::string& error) {
  error = server_error(server_);
  return false;
}

void PulseStream::on_write(pa_stream* stream, std::size_t bytes, void* self) {
  auto* output = static_cast<PulseStream*>(self);
  void* buffer = nullptr;
  std::size_t size = bytes;
  if (pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) return;
  auto* samples = static_cast<std::uint8_t*>(buffer);
  Filled filled{size, 0};
  if (output->stopped_) {
    std::fill(samples, samples + size, kSilence);
  } else {
    filled = output->fill_(output->context_, samples, size);
  }
  if (filled.samples == 0) {
    pa_stream_cancel_write(stream);
  } else {
    pa_stream_write(stream, buffer, std::min(filled.samples, size), nullptr, 0, PA_SEEK_RELATIVE);
  }
  if (filled.rate != 0) output->set_rate(filled.rate);
}

// The server takes the new rate for what it has not yet played of the
// stream; nothing waits for its answer.
void PulseStream::set_rate(std::uint32_t hz) {
  hz = std::min<std::uint32_t>(hz, PA_RATE_MAX);
  if (hz == rate_) return;
  rate_ = hz;
  pa_operation* operation = pa_stream_update_sample_rate(stream_, hz, nullptr, nullptr);
  if (operation != nullptr) pa_operation_unref(operation);
}

// Never waits: what the server sent is read, and its requests answered,
// only as far as that takes no sleep.
void PulseStream::serve() {
  if (mainloop_ == nullptr || stopped_) return;
  for (int round = 0; round < kServeRounds; ++round) {
    if (pa_mainloop_iterate(mainloop_, 0, nullptr) <= 0) return;
  }
}

void PulseStream::stop() { stopped_ = true; }

PulseStream::~PulseStream() {
  if (mainloop_ == nullptr) return;
  if (retry_ != nullptr) {
    pa_mainloop_api* api = pa_mainloop_get_api(mainloop_);
    api->time_free(retry_);
  }
  drop_server();
  pa_mainloop_free(mainloop_);
}

}  // namespace hosts
