#include "capture/ffmpeg_video_writer.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

#include "capture/audio_timeline.h"
#include "capture/ffmpeg_handles.h"
#include "capture/packet_spool.h"
#include "capture/segment_pool.h"
#include "capture/sound_track.h"
#include "capture/video_segment.h"
#include "devices/audio_sink.h"

namespace hosts {

namespace {

constexpr int kAudioRate = 48'000;
constexpr AVRational kAudioTime = {1, kAudioRate};
constexpr std::int64_t kAudioBitRate = 128'000;

using ffmpeg::fail;

// A stream's description in the file, from the encoder that made it.
ffmpeg::CodecParameters stream_parameters(const AVCodecContext& codec, std::string& error) {
  ffmpeg::CodecParameters parameters(avcodec_parameters_alloc());
  if (!parameters || avcodec_parameters_from_context(parameters.get(), &codec) < 0) {
    error = "out of memory";
    return nullptr;
  }
  return parameters;
}

// The stream headers every segment's encoder makes, from one opened before
// the run: it shows at once whether this FFmpeg can encode H.264.
ffmpeg::CodecParameters video_stream_parameters(int segment_frames, std::string& error) {
  const ffmpeg::CodecContext probe = open_h264_encoder(segment_frames, error);
  return probe ? stream_parameters(*probe, error) : nullptr;
}

ffmpeg::CodecContext open_audio_encoder(std::string& error) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
  ffmpeg::CodecContext context(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
  if (!context) {
    error = "this FFmpeg has no AAC encoder";
    return nullptr;
  }
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = kAudioRate;
  context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  context->bit_rate = kAudioBitRate;
  context->time_base = kAudioTime;
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER | AV_CODEC_FLAG_BITEXACT;
  const int opened = avcodec_open2(context.get(), codec, nullptr);
  if (opened < 0) {
    fail(error, "cannot start the AAC encoder", opened);
    return nullptr;
  }
  return context;
}

}  // namespace

// Segments of the video are encoded on the pool's workers while the run
// goes on; at its end the sound track is encoded on a thread of its own
// while the workers finish the last segments; then the container is
// written from the spooled video packets and the sound's.
class FfmpegVideoWriter final : public VideoWriter {
 public:
  explicit FfmpegVideoWriter(const VideoWriterRequest& request)
      : file_(request.file),
        target_(request.name),
        encoding_(request.encoding),
        stop_(*request.stop),
        audio_(request.first_frame),
        first_frame_(request.first_frame) {}

  bool start(std::string& error) {
    video_stream_ = video_stream_parameters(encoding_.segment_frames, error);
    packet_.reset(av_packet_alloc());
    if (!video_stream_) return false;
    if (!packet_) return fail(error, "cannot make a packet", AVERROR(ENOMEM));
    if (!spool_.open()) {
      error = "cannot make a temporary file for the video";
      return false;
    }
    const unsigned workers = encoding_.workers != 0 ? encoding_.workers : segment_workers(usable_cores());
    segments_ = std::make_unique<SegmentPool>(
        workers, *video_stream_, encoding_.segment_frames, stop_,
        [this](VideoSegment& segment, std::string& failure) { return spool_segment(segment, failure); });
    return true;
  }

  bool add_frame(const DisplayFrame& display, std::string& error) override {
    if (!filling_) {
      filling_ = segments_->empty_segment();
      filling_->first_frame = static_cast<std::int64_t>(frames_);
      filling_->frames.reserve(static_cast<std::size_t>(encoding_.segment_frames));
    }
    filling_->frames.push_back(display);
    ++frames_;
    if (filling_->frames.size() < static_cast<std::size_t>(encoding_.segment_frames)) return true;
    return segments_->submit(std::move(filling_), error);
  }

  void add_audio(machine::EmuTime first_sample, machine::EmuTime period,
                 std::span<const std::uint8_t> samples) override {
    audio_.add(first_sample, period, samples);
  }

  bool finish(machine::EmuTime end, std::string& error) override {
    if (filling_ && !segments_->submit(std::move(filling_), error)) return false;
    if (frames_ == 0) {
      error = "no frames for " + target_.string();
      return false;
    }
    // The sound track needs all of the run's samples, and nothing of the
    // picture: it is encoded while the workers finish the last segments.
    std::vector<ffmpeg::Packet> sound;
    std::string sound_error;
    bool sound_encoded = true;
    std::atomic<bool> abandoned{false};
    const auto encode_sound = [&] { sound_encoded = encode_audio(end, abandoned, sound, sound_error); };
    std::thread sound_encoder;
    bool sound_after = false;
    if (!audio_.empty()) {
      try {
        sound_encoder = std::thread(encode_sound);
      } catch (const std::system_error&) {
        sound_after = true;  // no thread to be had: after the segments, then
      }
    }
    const bool video_encoded = segments_->finish(error);
    abandoned.store(!video_encoded);
    if (sound_encoder.joinable()) sound_encoder.join();
    if (!video_encoded) return false;
    if (sound_after) encode_sound();
    if (!sound_encoded) {
      error = sound_error;
      return false;
    }
    return write_container(sound, error);
  }

  [[nodiscard]] std::uint64_t frames() const override { return frames_; }

 private:
  // Keeps an encoded segment's packets in the temporary file, in the
  // video's order.
  bool spool_segment(VideoSegment& segment, std::string& error) {
    for (const ffmpeg::Packet& packet : segment.packets) {
      if (!spool_.put(*packet)) {
        error = "cannot keep the encoded video (temporary file)";
        return false;
      }
    }
    return true;
  }

  [[nodiscard]] bool stop_asked() const { return stop_.load() != 0; }

  bool encode_audio(machine::EmuTime end, const std::atomic<bool>& abandoned,
                    std::vector<ffmpeg::Packet>& packets, std::string& error) {
    audio_codec_ = open_audio_encoder(error);
    if (!audio_codec_) return false;
    audio_stream_ = stream_parameters(*audio_codec_, error);
    if (!audio_stream_) return false;
    const auto count = static_cast<std::size_t>(av_rescale(end - first_frame_, kAudioRate, machine::kSecond));
    const auto given_up = [this, &abandoned] { return stop_asked() || abandoned.load(); };
    return encode_sound_track(audio_.samples(end), machine::sample_rate(audio_.period()), count,
                              *audio_codec_, given_up, packets, error);
  }

  static AVStream* add_stream(AVFormatContext& output, const AVCodecParameters& parameters, AVRational time) {
    AVStream* stream = avformat_new_stream(&output, nullptr);
    if (stream == nullptr || avcodec_parameters_copy(stream->codecpar, &parameters) < 0) return nullptr;
    stream->time_base = time;
    return stream;
  }

  bool write_container(std::vector<ffmpeg::Packet>& sound, std::string& error) {
    const AVOutputFormat* format = av_guess_format(nullptr, target_.c_str(), nullptr);
    AVFormatContext* raw = nullptr;
    const int made = avformat_alloc_output_context2(&raw, format, nullptr, file_.c_str());
    if (made < 0) return fail(error, "cannot write " + target_.string(), made);
    ffmpeg::Output output(raw);
    // No version strings or times in the file: the same run gives the same bytes.
    output->flags |= AVFMT_FLAG_BITEXACT;
    AVStream* video = add_stream(*output, *video_stream_, kFrameTime);
    AVStream* audio = sound.empty() ? nullptr : add_stream(*output, *audio_stream_, kAudioTime);
    if (video == nullptr || (!sound.empty() && audio == nullptr))
      return fail(error, "cannot write " + target_.string(), AVERROR(ENOMEM));
    video->avg_frame_rate = kFrameRate;
    video->r_frame_rate = kFrameRate;
    int result = avio_open(&output->pb, file_.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail(error, "cannot write " + target_.string(), result);
    AVDictionary* options = nullptr;
    // The index at the front, so that browsers can start playing at once.
    if (target_.extension() != ".mkv") av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (result < 0) return fail(error, "cannot write " + target_.string(), result);

    if (!spool_.rewind()) return fail(error, "cannot read back the encoded video", AVERROR(EIO));
    ffmpeg::Packet next_video(av_packet_alloc());
    bool have_video = spool_.take(*next_video);
    std::size_t next_sound = 0;
    while (result >= 0 && (have_video || next_sound < sound.size())) {
      if (stop_asked()) {
        error = "stopped by a signal";
        return false;
      }
      const bool video_first =
          have_video && (next_sound == sound.size() ||
                         av_compare_ts(next_video->dts, kFrameTime, sound[next_sound]->dts, kAudioTime) <= 0);
      if (video_first) {
        next_video->stream_index = video->index;
        av_packet_rescale_ts(next_video.get(), kFrameTime, video->time_base);
        result = av_interleaved_write_frame(output.get(), next_video.get());
        have_video = spool_.take(*next_video);
      } else {
        AVPacket& packet = *sound[next_sound++];
        packet.stream_index = audio->index;
        av_packet_rescale_ts(&packet, kAudioTime, audio->time_base);
        result = av_interleaved_write_frame(output.get(), &packet);
      }
    }
    if (result >= 0) result = av_write_trailer(output.get());
    if (result >= 0 && spool_.failed()) result = AVERROR(EIO);
    if (result < 0) return fail(error, "cannot write " + target_.string(), result);
    result = avio_closep(&output->pb);
    if (result < 0) return fail(error, "cannot write " + target_.string(), result);
    return true;
  }

  std::filesystem::path file_;
  std::filesystem::path target_;
  VideoEncoding encoding_;
  const std::atomic<int>& stop_;
  ffmpeg::CodecParameters video_stream_;
  ffmpeg::CodecContext audio_codec_;
  ffmpeg::CodecParameters audio_stream_;
  ffmpeg::Packet packet_;
  PacketSpool spool_;
  AudioTimeline audio_;
  machine::EmuTime first_frame_;
  std::uint64_t frames_ = 0;
  std::unique_ptr<VideoSegment> filling_;
  std::unique_ptr<SegmentPool> segments_;  // last: its workers stop first
};

std::unique_ptr<VideoWriter> open_ffmpeg_video_writer(const VideoWriterRequest& request, std::string& error) {
  // FFmpeg's notes on its own work are not for the user; failures are told
  // by the recorder in its own words.
  av_log_set_level(AV_LOG_ERROR);
  auto writer = std::make_unique<FfmpegVideoWriter>(request);
  if (!writer->start(error)) return nullptr;
  return writer;
}

}  // namespace hosts
