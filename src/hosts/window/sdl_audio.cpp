#include "window/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hosts {

namespace {

// Asked for; the device's own rate is taken as it is. (Asking for the
// default device's own rate instead, which SDL_GetDefaultAudioInfo tells,
// saved the sound server nothing, and that call races in SDL 2.26 with its
// PulseAudio hot-plug thread.)
constexpr int kDeviceRate = 48'000;
// What the device asks for at a time. SDL gives the sound server a buffer
// of one period too, so a period counts twice in the delay from the card to
// the speaker; a shorter one wakes SDL's audio thread and the sound server
// more often: 10 ms cost the server 6-7 % of a core, 21 ms 4 %.
constexpr double kDevicePeriodMs = 13.3;
// What waits in the ring as the device asks, beyond what one request takes:
// a retrace (the card's samples arrive once a retrace) and a margin for a
// late demo thread.
constexpr double kTargetAboveRequestMs = 16.0;
// On PulseAudio, a request that finds at most this much too little in the
// ring is answered short (see fill_card_samples).
constexpr double kShortAnswerMs = 8.0;
// Past this much above the target the ring is cut back to it: the demo
// thread ran ahead in a burst, or the device stalled.
constexpr double kMostAboveTargetMs = 60.0;
// A PulseAudio sink that was idle takes the first buffer of a new stream and
// then asks for nothing for one to two seconds; what the card plays meanwhile
// cannot be heard in time, and is dropped rather than heard late.
constexpr auto kSettlingTime = std::chrono::milliseconds(2500);
constexpr std::size_t kLargestInputPiece = 1024;
constexpr float kSampleScale = 1.0f / 128.0f;

AudioPacer::Settings pacer_settings(const SDL_AudioSpec& device) {
  AudioPacer::Settings settings;
  settings.target_ms = 1000.0 * device.samples / device.freq + kTargetAboveRequestMs;
  return settings;
}

// While SDL looks for a device, the sound libraries below it (ALSA above
// all) write their own complaints to stderr, many lines of them on a machine
// without sound; the caller says in one line what became of it, so they are
// kept from the terminal.
class StderrSilenced {
 public:
  StderrSilenced() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StderrSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_;
};

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string& error) {
  const StderrSilenced quiet;
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  if (!audio->open_pulse() && !audio->open_sdl(error)) return nullptr;
  {
    // The device's thread may be asking already.
    const std::lock_guard lock(audio->fill_mutex_);
    audio->pacer_ = AudioPacer(pacer_settings(audio->device_format_));
    audio->opened_ = Clock::now();
  }
  // The device plays silence until the card's sound has gathered; it runs
  // from now on, so that a sound server settles before the music starts.
  if (audio->device_ != 0) SDL_PauseAudioDevice(audio->device_, 0);
  return audio;
}

// A PulseAudio server directly, where SDL would pick its PulseAudio output
// (SDL_AUDIODRIVER unset or naming it) and a server answers.
bool SdlAudio::open_pulse() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver != nullptr && std::strcmp(driver, "pulseaudio") != 0 && std::strcmp(driver, "pulse") != 0) {
    return false;
  }
  // Set before the stream runs: its thread may ask for sound at once. The
  // stream plays the card's own samples at the card's rate.
  device_format_.freq = static_cast<int>(PulseOutput::kFirstRate);
  device_format_.format = AUDIO_U8;
  device_format_.channels = 1;
  // The ring's target follows what the server asks for at a time.
  device_format_.samples =
      static_cast<Uint16>(std::lround(PulseOutput::kFirstRate * PulseOutput::kServerRequestMs / 1000.0));
  stats_.device_buffer_ms = PulseOutput::kBufferMs;
  std::string ignored;
  pulse_ = PulseOutput::open(&SdlAudio::fill_pulse, this, ignored);
  return pulse_ != nullptr;
}

bool SdlAudio::open_sdl(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kDeviceRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(std::lround(wanted.freq * kDevicePeriodMs / 1000.0));
  wanted.callback = &SdlAudio::fill_callback;
  wanted.userdata = this;
  // Format and channels SDL converts without resampling; another rate is
  // taken as it is, as the resampler goes there.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &device_format_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  stats_.device_buffer_ms = 1000.0 * device_format_.samples / device_format_.freq;
  return true;
}

SdlAudio::SdlAudio() { input_.resize(kLargestInputPiece); }

void SdlAudio::stop() {
  if (pulse_) pulse_->stop();
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);  // waits for a request in progress
}

void SdlAudio::close_device() {
  pulse_.reset();
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

SdlAudio::~SdlAudio() {
  close_device();
  if (resampler_ != nullptr) src_delete(resampler_);
}

void SdlAudio::play(const machine::AudioBlock& block) {
  if (block.samples.empty()) return;
  machine::EmuTime none = -1;
  first_sample_.compare_exchange_strong(none, block.start, std::memory_order_relaxed);
  period_.store(block.period, std::memory_order_release);
  samples_ += block.samples.size();
  last_sample_end_ = block.start + static_cast<machine::EmuTime>(block.samples.size()) * block.period;
  // A ring full to the brim means the device has stopped asking for seconds;
  // the newest samples are lost then, and the reader cuts back what is left.
  static_cast<void>(ring_.push(block.samples));
}

void SDLCALL SdlAudio::fill_callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(self)->fill(reinterpret_cast<float*>(stream),
                                     static_cast<std::size_t>(bytes) / sizeof(float));
}

PulseOutput::Filled SdlAudio::fill_pulse(void* self, std::uint8_t* out, std::size_t samples) {
  return static_cast<SdlAudio*>(self)->fill_card_samples(out, samples);
}

bool SdlAudio::make_resampler() {
  if (resampler_ != nullptr && ring_period_ == resampler_period_) return true;
  if (resampler_ != nullptr) src_delete(resampler_);
  resampler_period_ = ring_period_;
  base_ratio_ = static_cast<double>(device_format_.freq) * static_cast<double>(ring_period_) /
                static_cast<double>(machine::kSecond);
  int error = 0;
  resampler_ = src_new(SRC_SINC_FASTEST, 1, &error);
  return resampler_ != nullptr;
}

double SdlAudio::ring_ms(std::size_t samples) const {
  return static_cast<double>(samples) * static_cast<double>(ring_period_) /
         static_cast<double>(machine::kMillisecond);
}

double SdlAudio::waiting_ms() const { return ring_ms(ring_.size()); }

bool SdlAudio::settling() const { return Clock::now() - opened_ < kSettlingTime; }

void SdlAudio::drop_to(double ms) {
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
void SdlAudio::keep_ring_in_bounds(double start_ms) {
  const double waiting = waiting_ms();
  const double target = pacer_.target_ms();
  const bool restart_above = !playing_ && waiting > start_ms;
  if (waiting <= target + kMostAboveTargetMs && !restart_above) return;
  const double keep = restart_above ? start_ms : target;
  if (settling()) {
    stats_.dropped_settling_ms += waiting - keep;
  } else if (!restart_above) {
    ++stats_.resets;
  }
  drop_to(keep);
}

void SdlAudio::note(double waiting) {
  if (stats_.requests == 0 || waiting < stats_.min_waiting_ms) stats_.min_waiting_ms = waiting;
  stats_.max_waiting_ms = std::max(stats_.max_waiting_ms, waiting);
  stats_.min_correction = std::min(stats_.min_correction, pacer_.correction());
  stats_.max_correction = std::max(stats_.max_correction, pacer_.correction());
  waiting_sum_ms_ += waiting;
  ++stats_.requests;
}

// Resamples from the ring until `frames` are made or the ring is empty;
// returns how many were made. The resampler is given about what the frames
// need, so that the sound waits in the ring, where the pacer sees it, rather
// than inside the resampler.
std::size_t SdlAudio::resample_into(float* out, std::size_t frames) {
  const double ratio = base_ratio_ * pacer_.ratio_factor();
  std::size_t made_total = 0;
  while (made_total < frames) {
    const auto wanted =
        static_cast<std::size_t>(std::ceil(static_cast<double>(frames - made_total) / ratio)) + 1;
    const std::span<const std::uint8_t> piece = ring_.front(std::min(wanted, input_.size()));
    if (piece.empty()) break;
    std::transform(piece.begin(), piece.end(), input_.begin(), [](std::uint8_t s) {
      return static_cast<float>(static_cast<int>(s) - 128) * kSampleScale;
    });
    SRC_DATA data{};
    data.data_in = input_.data();
    data.input_frames = static_cast<long>(piece.size());
    data.data_out = out + made_total;
    data.output_frames = static_cast<long>(frames - made_total);
    data.src_ratio = ratio;
    if (src_process(resampler_, &data) != 0) break;
    ring_.pop(static_cast<std::size_t>(data.input_frames_used));
    made_total += static_cast<std::size_t>(data.output_frames_gen);
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
  }
  return made_total;
}

// At each request of the device: whether the card's sound is taken now,
// rather than silence. Sound begins with the target waiting, or with enough
// for this request and as much to spare: a sound server that ran dry (as
// after its pause at a stream's start) asks to refill its whole buffer at
// once.
bool SdlAudio::begin_request(double request_ms) {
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
void SdlAudio::end_request(std::size_t made, std::size_t wanted) {
  if (made >= wanted) return;
  ++stats_.underruns;
  playing_ = false;
}

void SdlAudio::fill(float* out, std::size_t frames) {
  const std::lock_guard lock(fill_mutex_);
  ring_period_ = period_.load(std::memory_order_acquire);
  std::size_t made = 0;
  const double request_ms = 1000.0 * static_cast<double>(frames) / device_format_.freq;
  if (ring_period_ > 0 && make_resampler() && begin_request(request_ms)) {
    made = resample_into(out, frames);
    end_request(made, frames);
  }
  std::fill(out + made, out + frames, 0.0f);
}

// The samples as the card played them; the stream's rate is the card's,
// bent by the pacer: a little faster when too much waits. (The stream is
// not reached from here: the window thread may be letting go of it.)
//
// The server asks while it still holds its buffer less the request (33 ms
// of 54), and its sink needs one piece of it (21 ms) at its next wake-up: a
// request that finds up to kShortAnswerMs too little in the ring is answered
// with what is there, which is heard as nothing, and the server asks again
// for the rest with its next request, when the card's next retrace has
// come. Only a larger shortfall, or an empty ring (the card has stopped, or
// the demo thread is far behind), is made up with silence, an underrun.
PulseOutput::Filled SdlAudio::fill_card_samples(std::uint8_t* out, std::size_t samples) {
  const std::lock_guard lock(fill_mutex_);
  ring_period_ = period_.load(std::memory_order_acquire);
  PulseOutput::Filled filled{samples, 0};
  std::size_t made = 0;
  if (ring_period_ > 0 && begin_request(ring_ms(samples))) {
    made = take_into(out, samples);
    if (made > 0 && made < samples && ring_ms(samples - made) <= kShortAnswerMs) {
      ++stats_.short_answers;
      filled.samples = made;
    } else {
      end_request(made, samples);
    }
    const double card_hz = static_cast<double>(machine::kSecond) / static_cast<double>(ring_period_);
    const std::uint32_t rate = stream_rate(card_hz / pacer_.ratio_factor(), told_rate_);
    if (told_rate_ != 0 && rate != told_rate_) ++stats_.rate_changes;
    told_rate_ = rate;
    filled.rate = told_rate_;
  }
  if (filled.samples == samples) std::fill(out + made, out + samples, PulseOutput::kSilence);
  return filled;
}

// Copies from the ring until `samples` are taken or the ring is empty;
// returns how many were.
std::size_t SdlAudio::take_into(std::uint8_t* out, std::size_t samples) {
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

SdlAudio::Stats SdlAudio::stats() const {
  std::unique_lock lock(fill_mutex_);
  Stats stats = stats_;
  stats.mean_waiting_ms = stats_.requests > 0 ? waiting_sum_ms_ / static_cast<double>(stats_.requests) : 0.0;
  stats.last_correction = pacer_.correction();
  lock.unlock();
  stats.first_sample = first_sample_.load(std::memory_order_relaxed);
  stats.last_sample_end = last_sample_end_;
  stats.samples = samples_;
  return stats;
}

}  // namespace hosts
