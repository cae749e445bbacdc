#include "capture/sound_track.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

namespace hosts {

namespace {

// The card's samples resampled at a time: a second at the card's usual rate.
constexpr std::size_t kCardBlock = 10'000;

// Gathers resampled samples into the encoder's frames, up to `count`.
class TrackFrames {
 public:
  TrackFrames(AVCodecContext& codec, std::size_t count, std::vector<ffmpeg::Packet>& packets)
      : codec_(codec),
        count_(count),
        packets_(packets),
        frame_(av_frame_alloc()),
        packet_(av_packet_alloc()) {}

  [[nodiscard]] bool add(const float* samples, std::size_t n, std::string& error) {
    n = std::min(n, count_ - std::min(count_, sent_ + pending_.size()));
    pending_.insert(pending_.end(), samples, samples + n);
    return send_whole_frames(error);
  }

  // Silence to `count`, the last frame, and what the encoder still holds.
  [[nodiscard]] bool finish(std::string& error) {
    pending_.resize(count_ - sent_, 0.0F);
    if (!send_whole_frames(error)) return false;
    if (!pending_.empty() && !send(pending_.data(), pending_.size(), error)) return false;
    return encode(nullptr, error);
  }

 private:
  [[nodiscard]] std::size_t frame_size() const { return static_cast<std::size_t>(codec_.frame_size); }

  [[nodiscard]] bool encode(const AVFrame* frame, std::string& error) {
    const auto keep = [this](const AVPacket& p) {
      packets_.emplace_back(av_packet_clone(&p));
      return packets_.back() != nullptr;
    };
    return ffmpeg::encode(codec_, frame, *packet_, keep, error);
  }

  // Encodes the pending samples that fill whole frames and keeps the rest.
  bool send_whole_frames(std::string& error) {
    std::size_t used = 0;
    for (; pending_.size() - used >= frame_size(); used += frame_size()) {
      if (!send(pending_.data() + used, frame_size(), error)) return false;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
  }

  // Encodes `n` samples as one frame.
  bool send(const float* samples, std::size_t n, std::string& error) {
    if (!frame_ || !packet_) return ffmpeg::fail(error, "cannot encode the sound", AVERROR(ENOMEM));
    av_frame_unref(frame_.get());
    frame_->nb_samples = static_cast<int>(n);
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = codec_.sample_rate;
    frame_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    frame_->pts = static_cast<std::int64_t>(sent_);
    const int made = av_frame_get_buffer(frame_.get(), 0);
    if (made < 0) return ffmpeg::fail(error, "cannot encode the sound", made);
    std::copy_n(samples, n, reinterpret_cast<float*>(frame_->data[0]));
    sent_ += n;
    return encode(frame_.get(), error);
  }

  AVCodecContext& codec_;
  std::size_t count_;
  std::vector<ffmpeg::Packet>& packets_;
  ffmpeg::Frame frame_;
  ffmpeg::Packet packet_;
  std::vector<float> pending_;
  std::size_t sent_ = 0;
};

ffmpeg::Resampler open_resampler(std::uint32_t rate, int target_rate, std::string& error) {
  SwrContext* raw = nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  int result = swr_alloc_set_opts2(&raw, &mono, AV_SAMPLE_FMT_FLT, target_rate, &mono, AV_SAMPLE_FMT_U8,
                                   static_cast<int>(rate), 0, nullptr);
  ffmpeg::Resampler resampler(raw);
  if (result >= 0) result = swr_init(resampler.get());
  if (result < 0) {
    ffmpeg::fail(error, "cannot start the resampler", result);
    return nullptr;
  }
  return resampler;
}

}  // namespace

bool encode_sound_track(const std::vector<std::uint8_t>& card, std::uint32_t rate, std::size_t count,
                        AVCodecContext& codec, const std::function<bool()>& given_up,
                        std::vector<ffmpeg::Packet>& packets, std::string& error) {
  ffmpeg::Resampler resampler = open_resampler(rate, codec.sample_rate, error);
  if (!resampler) return false;
  TrackFrames frames(codec, count, packets);
  std::vector<float> out;
  // Every block of the card's samples, then nothing, to drain the filter.
  for (std::size_t at = 0;; at += kCardBlock) {
    if (given_up()) {
      error = "stopped by a signal";
      return false;
    }
    const std::size_t n = at < card.size() ? std::min(kCardBlock, card.size() - at) : 0;
    out.resize(static_cast<std::size_t>(swr_get_out_samples(resampler.get(), static_cast<int>(n))) + 1);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    const std::uint8_t* source = card.data() + std::min(at, card.size());
    const int got = swr_convert(resampler.get(), &target, static_cast<int>(out.size()),
                                n != 0 ? &source : nullptr, static_cast<int>(n));
    if (got < 0) return ffmpeg::fail(error, "cannot resample the sound", got);
    if (!frames.add(out.data(), static_cast<std::size_t>(got), error)) return false;
    if (n == 0 && got == 0) break;
  }
  return frames.finish(error);
}

}  // namespace hosts
