#include "sound/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace hosts {

namespace {

// Asked for; the device's own rate is taken as it is: asking for the
// default device's own rate saves the sound server nothing, and
// SDL_GetDefaultAudioInfo races in SDL 2.26 with its PulseAudio hot-plug
// thread.
constexpr int kDeviceRate = 48'000;
// What the device asks for at a time. SDL gives the sound server a buffer
// of one period too, so a period counts twice in the delay from the card to
// the speaker; a shorter one wakes SDL's audio thread and the sound server
// more often.
constexpr double kDevicePeriodMs = 13.3;
constexpr std::size_t kLargestInputPiece = 1024;
constexpr float kSampleScale = 1.0f / 128.0f;

}  // namespace

std::unique_ptr<SdlSound> SdlSound::open(std::string& error) {
  std::unique_ptr<SdlSound> sound(new SdlSound());
  if (!sound->open_device(error)) return nullptr;
  const double period_ms = 1000.0 * sound->device_format_.samples / sound->device_format_.freq;
  sound->queue_.device_opened(period_ms, period_ms);
  // The device plays silence until the card's sound has gathered; it runs
  // from now on, so that a sound server settles before the music starts.
  SDL_PauseAudioDevice(sound->device_, 0);
  return sound;
}

bool SdlSound::open_device(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = kDeviceRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(std::lround(wanted.freq * kDevicePeriodMs / 1000.0));
  wanted.callback = &SdlSound::fill_callback;
  wanted.userdata = this;
  // Format and channels SDL converts without resampling; another rate is
  // taken as it is, as the resampler goes there.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &device_format_, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

SdlSound::SdlSound() { input_.resize(kLargestInputPiece); }

void SdlSound::stop() {
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);  // waits for a request in progress
}

void SdlSound::close_device() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

SdlSound::~SdlSound() {
  close_device();
  if (resampler_ != nullptr) src_delete(resampler_);
}

void SDLCALL SdlSound::fill_callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlSound*>(self)->fill(reinterpret_cast<float*>(stream),
                                     static_cast<std::size_t>(bytes) / sizeof(float));
}

bool SdlSound::make_resampler() {
  if (resampler_ != nullptr && queue_.period() == resampler_period_) return true;
  if (resampler_ != nullptr) src_delete(resampler_);
  resampler_period_ = queue_.period();
  base_ratio_ = static_cast<double>(device_format_.freq) * static_cast<double>(resampler_period_) /
                static_cast<double>(machine::kSecond);
  int error = 0;
  resampler_ = src_new(SRC_SINC_FASTEST, 1, &error);
  return resampler_ != nullptr;
}

// Resamples from the ring until `frames` are made or the ring is empty;
// returns how many were made. The resampler is given about what the frames
// need, so that the sound waits in the ring, where the pacer sees it, rather
// than inside the resampler.
std::size_t SdlSound::resample_into(float* out, std::size_t frames) {
  const double ratio = base_ratio_ * queue_.ratio_factor();
  std::size_t made_total = 0;
  while (made_total < frames) {
    const auto wanted =
        static_cast<std::size_t>(std::ceil(static_cast<double>(frames - made_total) / ratio)) + 1;
    const std::span<const std::uint8_t> piece = queue_.front(std::min(wanted, input_.size()));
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
    queue_.pop(static_cast<std::size_t>(data.input_frames_used));
    made_total += static_cast<std::size_t>(data.output_frames_gen);
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
  }
  return made_total;
}

void SdlSound::fill(float* out, std::size_t frames) {
  const auto lock = queue_.hold_for_request();
  std::size_t made = 0;
  const double request_ms = 1000.0 * static_cast<double>(frames) / device_format_.freq;
  if (queue_.take_period() && make_resampler() && queue_.begin_request(request_ms)) {
    made = resample_into(out, frames);
    queue_.end_request(made, frames);
  }
  std::fill(out + made, out + frames, 0.0f);
}

}  // namespace hosts
