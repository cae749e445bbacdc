#include "capture/video_recorder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <array>
#include <vector>

#include "capture/audio_timeline.h"
#include "capture/ffmpeg_handles.h"
#include "capture/packet_spool.h"
#include "capture/segment_pool.h"
#include "capture/sound_track.h"
#include "capture/video_segment.h"
#include "devices/audio_sink.h"
#include "output/pending_file.h"
#include "output/stop_signal.h"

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

class VideoRecorder::Impl {
 public:
  Impl(std::filesystem::path target, machine::EmuTime first_frame, const VideoEncoding& encoding)
      : target_(std::move(target)), encoding_(encoding), audio_(first_frame), first_frame_(first_frame) {}

  bool start(std::string& error) {
    if (!file_.create(target_, error)) return false;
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
        workers, *video_stream_, encoding_.segment_frames,
        [this](VideoSegment& segment, std::string& failure) { return spool_segment(segment, failure); });
    return true;
  }

  bool add_frame(const DisplayFrame& display, std::string& error) {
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
                 std::span<const std::uint8_t> samples) {
    audio_.add(first_sample, period, samples);
  }

  bool finish_into(machine::EmuTime end, files::CommitBatch& batch, std::string& error) {
    if (finish_file(end, error)) {
      batch.add(std::move(file_));
      return true;
    }
    file_.discard();
    return false;
  }

  [[nodiscard]] std::uint64_t frames() const { return frames_; }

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

  bool finish_file(machine::EmuTime end, std::string& error) {
    if (filling_ && !segments_->submit(std::move(filling_), error)) return false;
    if (!segments_->finish(error)) return false;
    if (frames_ == 0) {
      error = "no frames for " + target_.string();
      return false;
    }
    std::vector<ffmpeg::Packet> sound;
    if (!audio_.empty() && !encode_audio(end, sound, error)) return false;
    return write_container(sound, error);
  }

  bool encode_audio(machine::EmuTime end, std::vector<ffmpeg::Packet>& packets, std::string& error) {
    audio_codec_ = open_audio_encoder(error);
    if (!audio_codec_) return false;
    audio_stream_ = stream_parameters(*audio_codec_, error);
    if (!audio_stream_) return false;
    const auto count = static_cast<std::size_t>(av_rescale(end - first_frame_, kAudioRate, machine::kSecond));
    return encode_sound_track(audio_.samples(end), machine::sample_rate(audio_.period()), count,
                              *audio_codec_, packets, error);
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
    const int made = avformat_alloc_output_context2(&raw, format, nullptr, file_.temporary().c_str());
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
    int result = avio_open(&output->pb, file_.temporary().c_str(), AVIO_FLAG_WRITE);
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
      if (files::stop_signal().load() != 0) {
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

  std::filesystem::path target_;
  VideoEncoding encoding_;
  files::PendingFile file_;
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

std::unique_ptr<VideoRecorder> VideoRecorder::open(const std::filesystem::path& path,
                                                   machine::EmuTime first_frame, std::string& error,
                                                   const VideoEncoding& encoding) {
  if (!is_video_file_name(path)) {
    error = "cannot write " + path.string() + ": a video file's name ends in .mp4, .mov or .mkv";
    return nullptr;
  }
  // FFmpeg's notes on its own work are not for the user; failures are told
  // by the recorder in its own words.
  av_log_set_level(AV_LOG_ERROR);
  auto impl = std::make_unique<Impl>(path, first_frame, encoding);
  if (!impl->start(error)) return nullptr;
  return std::unique_ptr<VideoRecorder>(new VideoRecorder(std::move(impl)));
}

VideoRecorder::VideoRecorder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::add_frame(const DisplayFrame& display, std::string& error) {
  return impl_->add_frame(display, error);
}

void VideoRecorder::add_audio(machine::EmuTime first_sample, machine::EmuTime period,
                              std::span<const std::uint8_t> samples) {
  impl_->add_audio(first_sample, period, samples);
}

bool VideoRecorder::finish(machine::EmuTime end, std::string& error) {
  files::CommitBatch batch;
  return finish_into(end, batch, error) && batch.commit(error);
}

bool VideoRecorder::finish_into(machine::EmuTime end, files::CommitBatch& batch, std::string& error) {
  return impl_->finish_into(end, batch, error);
}

std::uint64_t VideoRecorder::frames() const { return impl_->frames(); }

}  // namespace hosts
