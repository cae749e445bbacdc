#include "sound/pulse_stream.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace hosts {

namespace {

void signal_mainloop(pa_context* /*server*/, void* mainloop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0);
}

void signal_mainloop_stream(pa_stream* /*stream*/, void* mainloop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainloop), 0);
}

std::string server_error(pa_context* server) { return pa_strerror(pa_context_errno(server)); }

// Waits on the main loop (whose lock the caller holds) until `state()` is
// `ready`; false when it turns bad on the way.
template <typename State, typename GetState, typename IsGood>
bool wait_for(pa_threaded_mainloop* mainloop, GetState state, IsGood is_good, State ready) {
  for (;;) {
    const State now = state();
    if (now == ready) return true;
    if (!is_good(now)) return false;
    pa_threaded_mainloop_wait(mainloop);
  }
}

}  // namespace

PulseStream::PulseStream(Fill fill, void* context) : fill_(fill), context_(context) {}

std::unique_ptr<PulseStream> PulseStream::open(Fill fill, void* context, std::string& error) {
  std::unique_ptr<PulseStream> output(new PulseStream(fill, context));
  if (!output->connect(error)) return nullptr;
  return output;
}

// Connects and starts the stream, waiting on the main loop's thread for each
// step; on a failure the destructor takes down what was made.
bool PulseStream::connect(std::string& error) {
  mainloop_ = pa_threaded_mainloop_new();
  if (mainloop_ == nullptr) {
    error = "no PulseAudio main loop";
    return false;
  }
  server_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "kypsnow");
  if (server_ == nullptr) {
    error = "no PulseAudio context";
    return false;
  }
  pa_context_set_state_callback(server_, signal_mainloop, mainloop_);
  // No server of its own is started for us: without one SDL picks another output.
  if (pa_context_connect(server_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    error = server_error(server_);
    return false;
  }
  pa_threaded_mainloop_lock(mainloop_);
  if (pa_threaded_mainloop_start(mainloop_) < 0) {
    pa_threaded_mainloop_unlock(mainloop_);
    error = "the PulseAudio main loop did not start";
    return false;
  }
  if (!wait_for(
          mainloop_, [this] { return pa_context_get_state(server_); },
          [](pa_context_state_t state) { return PA_CONTEXT_IS_GOOD(state); }, PA_CONTEXT_READY)) {
    return give_up(error);
  }
  const pa_sample_spec sample_format{PA_SAMPLE_U8, kFirstRate, 1};
  stream_ = pa_stream_new(server_, "kypsnow", &sample_format, nullptr);
  if (stream_ == nullptr) {
    return give_up(error);
  }
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength =
      static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(kBufferMs * 1000), &sample_format));
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq =
      static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(kRequestMs * 1000), &sample_format));
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  pa_stream_set_state_callback(stream_, signal_mainloop_stream, mainloop_);
  pa_stream_set_write_callback(stream_, &PulseStream::on_write, this);
  // The buffer is the whole latency, the sink's share included.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_VARIABLE_RATE);
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
    return give_up(error);
  }
  if (!wait_for(
          mainloop_, [this] { return pa_stream_get_state(stream_); },
          [](pa_stream_state_t state) { return PA_STREAM_IS_GOOD(state); }, PA_STREAM_READY)) {
    return give_up(error);
  }
  pa_threaded_mainloop_unlock(mainloop_);
  return true;
}

// After a failure with the main loop locked: the server's reason.
bool PulseStream::give_up(std::string& error) {
  error = server_error(server_);
  pa_threaded_mainloop_unlock(mainloop_);
  return false;
}

void PulseStream::on_write(pa_stream* stream, std::size_t bytes, void* self) {
  auto* output = static_cast<PulseStream*>(self);
  void* buffer = nullptr;
  std::size_t size = bytes;
  if (pa_stream_begin_write(stream, &buffer, &size) < 0 || buffer == nullptr) return;
  auto* samples = static_cast<std::uint8_t*>(buffer);
  Filled filled{size, 0};
  if (output->stopped_.load()) {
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

void PulseStream::stop() {
  if (mainloop_ == nullptr) return;
  stopped_.store(true);
  pa_threaded_mainloop_lock(mainloop_);  // waits for a write callback in progress
  pa_threaded_mainloop_unlock(mainloop_);
}

PulseStream::~PulseStream() {
  if (mainloop_ != nullptr) pa_threaded_mainloop_stop(mainloop_);
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (server_ != nullptr) {
    pa_context_disconnect(server_);
    pa_context_unref(server_);
  }
  if (mainloop_ != nullptr) pa_threaded_mainloop_free(mainloop_);
}

}  // namespace hosts
