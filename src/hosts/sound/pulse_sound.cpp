#include "sound/pulse_sound.h"

#include <algorithm>
#include <cmath>

namespace hosts {

namespace {

// A request that finds at most this much too little in the ring is answered
// short (see fill_card_samples).
constexpr double kShortAnswerMs = 8.0;

// What the server asks for at a time, in whole samples at the first rate.
double server_request_ms() {
  const long samples = std::lround(PulseStream::kFirstRate * PulseStream::kServerRequestMs / 1000.0);
  return 1000.0 * static_cast<double>(samples) / PulseStream::kFirstRate;
}

}  // namespace

std::unique_ptr<PulseSound> PulseSound::open(std::string& error) {
  std::unique_ptr<PulseSound> sound(new PulseSound());
  sound->stream_ = PulseStream::open(&PulseSound::fill, sound.get(), error);
  if (!sound->stream_) return nullptr;
  // The ring's target follows what the server asks for at a time.
  sound->queue_.device_opened(server_request_ms(), PulseStream::kBufferMs);
  return sound;
}

PulseSound::~PulseSound() { close_device(); }

void PulseSound::serve() {
  if (stream_) stream_->serve();
}

void PulseSound::stop() {
  if (stream_) stream_->stop();
}

PulseStream::Filled PulseSound::fill(void* self, std::uint8_t* out, std::size_t samples) {
  return static_cast<PulseSound*>(self)->fill_card_samples(out, samples);
}

// The samples as the card played them; the stream's rate is the card's,
// bent by the pacer: a little faster when too much waits.
//
// The server asks while it still holds its buffer less the request (41 ms
// of 70), and its sink needs one piece of it (29 ms) at its next wake-up: a
// request that finds up to kShortAnswerMs too little in the ring is answered
// with what is there, which is heard as nothing, and the server asks again
// for the rest with its next request, when the card's next retrace has
// come. Only a larger shortfall, or an empty ring (the card has stopped, or
// the machine is far behind), is made up with silence, an underrun.
PulseStream::Filled PulseSound::fill_card_samples(std::uint8_t* out, std::size_t samples) {
  const auto lock = queue_.hold_for_request();
  PulseStream::Filled filled{samples, 0};
  std::size_t made = 0;
  if (queue_.take_period() && queue_.begin_request(queue_.ring_ms(samples))) {
    made = queue_.take_into(out, samples);
    if (made > 0 && made < samples && queue_.ring_ms(samples - made) <= kShortAnswerMs) {
      queue_.count_short_answer();
      filled.samples = made;
    } else {
      queue_.end_request(made, samples);
    }
    const double card_hz = static_cast<double>(machine::kSecond) / static_cast<double>(queue_.period());
    const std::uint32_t rate = stream_rate(card_hz / queue_.ratio_factor(), told_rate_);
    if (told_rate_ != 0 && rate != told_rate_) queue_.count_rate_change();
    told_rate_ = rate;
    filled.rate = told_rate_;
  }
  if (filled.samples == samples) std::fill(out + made, out + samples, PulseStream::kSilence);
  return filled;
}

}  // namespace hosts
