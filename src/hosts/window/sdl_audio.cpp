#include "window/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>

namespace hosts {

namespace {

constexpr int kDeviceRate = 48'000;
constexpr Uint16 kDeviceFrames = 480;
constexpr double kTargetMs = 15.0;
// Past this much waiting sound the queue is cut back to the target: the
// demo thread ran ahead in a burst, or the device stalled.
constexpr double kMostQueuedMs = 120.0;
// Below this the device has (nearly) run dry: the queue is filled up to the
// target with silence at once, rather than over many seconds by the pacer.
constexpr double kDryMs = 1.0;
constexpr std::size_t kReservedFrames = 1 << 14;
// What the demo thread may hand over before the resampler has taken it: a
// second and a half at 10,000 Hz. More (the resampler starved) drops the
// oldest.
constexpr std::size_t kMostHandedOver = 1 << 14;
constexpr float kSampleScale = 1.0f / 128.0f;
// Beyond the pacer's 0.3 %, which the variable-rate resampler must allow.
constexpr double kMostRatioBend = 1.01;

AudioPacer::Settings pacer_settings() {
  AudioPacer::Settings settings;
  settings.target_ms = kTargetMs;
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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kDeviceRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kDeviceFrames;
  SDL_AudioSpec obtained{};
  // The device's own rate is taken as it is (the resampler goes there);
  // format and channels SDL converts without resampling.
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::unique_ptr<SdlAudio>(new SdlAudio(device, obtained));
}

SdlAudio::SdlAudio(SDL_AudioDeviceID device, const SDL_AudioSpec& obtained)
    : device_(device), device_format_(obtained), pacer_(pacer_settings()) {
  input_.reserve(kReservedFrames);
  output_.reserve(kReservedFrames);
  handed_.reserve(kMostHandedOver);
  taken_.reserve(kMostHandedOver);
  stats_.device_buffer_ms = 1000.0 * device_format_.samples / device_format_.freq;
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "kypsnow-sound");
    resample_handed_over();
  });
}

void SdlAudio::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  handed_over_.notify_all();
  if (thread_.joinable()) thread_.join();
}

SdlAudio::~SdlAudio() {
  stop();
  SDL_CloseAudioDevice(device_);
  if (resampler_ != nullptr) soxr_delete(resampler_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudio::queued_ms() const {
  return 1000.0 * SDL_GetQueuedAudioSize(device_) /
         (sizeof(float) * static_cast<double>(device_format_.freq));
}

bool SdlAudio::make_resampler(emu::EmuTime period) {
  if (resampler_ != nullptr && period == resampler_period_) return true;
  if (resampler_ != nullptr) soxr_delete(resampler_);
  resampler_period_ = period;
  base_ratio_ = static_cast<double>(device_format_.freq) * static_cast<double>(period) /
                static_cast<double>(emu::kSecond);
  // Variable rate, so that the pacer can bend the ratio from block to block;
  // the rates given here only bound it (input samples per output sample).
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, SOXR_VR);
  soxr_error_t error = nullptr;
  resampler_ = soxr_create(kMostRatioBend / base_ratio_, 1.0, 1, &error, &io, &quality, nullptr);
  return resampler_ != nullptr;
}

void SdlAudio::queue_silence(double ms) {
  output_.assign(static_cast<std::size_t>(ms * device_format_.freq / 1000.0), 0.0f);
  SDL_QueueAudio(device_, output_.data(), static_cast<Uint32>(output_.size() * sizeof(float)));
}

void SdlAudio::keep_queue_in_bounds(double queued) {
  if (queued < kDryMs) {
    ++stats_.underruns;
    queue_silence(kTargetMs - queued);
  } else if (queued > kMostQueuedMs) {
    ++stats_.resets;
    SDL_ClearQueuedAudio(device_);
    queue_silence(kTargetMs);
  }
}

void SdlAudio::note(double queued) {
  if (stats_.blocks == 0 || queued < stats_.min_queued_ms) stats_.min_queued_ms = queued;
  stats_.max_queued_ms = std::max(stats_.max_queued_ms, queued);
  stats_.min_correction = std::min(stats_.min_correction, pacer_.correction());
  stats_.max_correction = std::max(stats_.max_correction, pacer_.correction());
  queued_sum_ms_ += queued;
  ++stats_.blocks;
}

void SdlAudio::resample(std::span<const std::uint8_t> samples) {
  input_.resize(samples.size());
  std::transform(samples.begin(), samples.end(), input_.begin(),
                 [](std::uint8_t s) { return static_cast<float>(static_cast<int>(s) - 128) * kSampleScale; });
  const double ratio = base_ratio_ * pacer_.ratio_factor();
  output_.resize(static_cast<std::size_t>(static_cast<double>(samples.size()) * ratio * 1.01) + 64);
  soxr_set_io_ratio(resampler_, 1.0 / ratio, 0);
  const float* in = input_.data();
  std::size_t left = input_.size();
  while (left > 0) {
    std::size_t used = 0;
    std::size_t made = 0;
    if (soxr_process(resampler_, in, left, &used, output_.data(), output_.size(), &made) != nullptr) return;
    if (used == 0 && made == 0) return;
    SDL_QueueAudio(device_, output_.data(), static_cast<Uint32>(made * sizeof(float)));
    in += used;
    left -= used;
  }
}

void SdlAudio::play(const emu::AudioBlock& block) {
  {
    const std::lock_guard lock(mutex_);
    // A new rate (which this demo never sets) drops what waits at the old.
    if (block.period != handed_period_) handed_.clear();
    handed_period_ = block.period;
    const std::size_t room = kMostHandedOver - std::min(kMostHandedOver, handed_.size());
    if (block.samples.size() > room) {
      handed_.erase(handed_.begin(), handed_.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                           handed_.size(), block.samples.size() - room)));
    }
    handed_.insert(handed_.end(), block.samples.begin(), block.samples.end());
  }
  handed_over_.notify_one();
}

void SdlAudio::resample_handed_over() {
  for (;;) {
    emu::EmuTime period = 0;
    {
      std::unique_lock lock(mutex_);
      handed_over_.wait(lock, [this] { return stopping_ || !handed_.empty(); });
      if (stopping_) return;
      taken_.clear();
      std::swap(taken_, handed_);
      period = handed_period_;
    }
    if (!make_resampler(period)) continue;
    if (running_) {
      const double queued = queued_ms();
      note(queued);
      keep_queue_in_bounds(queued);
      pacer_.observe(queued);
    }
    resample(taken_);
    if (!running_ && queued_ms() >= kTargetMs) {
      // The device starts once the queue holds its target, so that it does
      // not begin by running dry.
      SDL_PauseAudioDevice(device_, 0);
      running_ = true;
    }
  }
}

SdlAudio::Stats SdlAudio::stats() const {
  Stats stats = stats_;
  stats.mean_queued_ms = stats_.blocks > 0 ? queued_sum_ms_ / static_cast<double>(stats_.blocks) : 0.0;
  stats.last_correction = pacer_.correction();
  return stats;
}

}  // namespace hosts
