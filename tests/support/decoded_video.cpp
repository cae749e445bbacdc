#include "support/decoded_video.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>

#include "capture/ffmpeg_handles.h"

namespace test {

namespace {

namespace ffmpeg = hosts::ffmpeg;

bool open_decoder(AVFormatContext& input, int index, ffmpeg::CodecContext& decoder) {
  const AVCodecParameters* parameters = input.streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  decoder.reset(avcodec_alloc_context3(codec));
  return decoder && avcodec_parameters_to_context(decoder.get(), parameters) >= 0 &&
         avcodec_open2(decoder.get(), codec, nullptr) >= 0;
}

void keep_picture(const AVFrame& frame, DecodedVideo& video) {
  SwsContext* to_rgb = sws_getContext(
      frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
      AV_PIX_FMT_RGB24, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
  sws_setColorspaceDetails(to_rgb, sws_getCoefficients(SWS_CS_ITU709), frame.color_range == AVCOL_RANGE_JPEG,
                           sws_getCoefficients(SWS_CS_ITU709), 1, 0, 1 << 16, 1 << 16);
  files::RgbImage& image = video.frames.emplace_back();
  image.width = frame.width;
  image.height = frame.height;
  image.pixels.resize(static_cast<std::size_t>(frame.width * frame.height * 3));
  std::uint8_t* planes[1] = {image.pixels.data()};
  const int strides[1] = {frame.width * 3};
  sws_scale(to_rgb, frame.data, frame.linesize, 0, frame.height, planes, strides);
  sws_freeContext(to_rgb);
}

void keep_sound(const AVFrame& frame, DecodedVideo& video) {
  const auto* samples = reinterpret_cast<const float*>(frame.data[0]);
  video.audio.insert(video.audio.end(), samples, samples + frame.nb_samples);
}

// Sends `packet` (nullptr: the end) and keeps every frame that comes out.
void drain(AVCodecContext& decoder, const AVPacket* packet, AVFrame& frame, DecodedVideo& video) {
  if (avcodec_send_packet(&decoder, packet) < 0) return;
  while (avcodec_receive_frame(&decoder, &frame) >= 0) {
    if (decoder.codec_type == AVMEDIA_TYPE_VIDEO) {
      keep_picture(frame, video);
    } else {
      keep_sound(frame, video);
    }
  }
}

}  // namespace

bool decode_video(const std::filesystem::path& path, DecodedVideo& video, std::string& error) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
    error = "cannot open " + path.string();
    return false;
  }
  ffmpeg::Input input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) {
    error = "no stream information";
    return false;
  }
  const int video_index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio_index = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  ffmpeg::CodecContext picture_decoder;
  ffmpeg::CodecContext sound_decoder;
  if (video_index < 0 || !open_decoder(*input, video_index, picture_decoder)) {
    error = "no video stream";
    return false;
  }
  const AVStream* stream = input->streams[video_index];
  video.width = stream->codecpar->width;
  video.height = stream->codecpar->height;
  video.rate_numerator = stream->avg_frame_rate.num;
  video.rate_denominator = stream->avg_frame_rate.den;
  video.codec = avcodec_get_name(stream->codecpar->codec_id);
  video.has_audio = audio_index >= 0;
  if (video.has_audio) {
    if (!open_decoder(*input, audio_index, sound_decoder)) {
      error = "cannot decode the audio";
      return false;
    }
    video.audio_rate = sound_decoder->sample_rate;
  }
  ffmpeg::Packet packet(av_packet_alloc());
  ffmpeg::Frame frame(av_frame_alloc());
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == video_index) drain(*picture_decoder, packet.get(), *frame, video);
    if (packet->stream_index == audio_index) drain(*sound_decoder, packet.get(), *frame, video);
    av_packet_unref(packet.get());
  }
  drain(*picture_decoder, nullptr, *frame, video);
  if (sound_decoder) drain(*sound_decoder, nullptr, *frame, video);
  return true;
}

namespace {

double luma(const std::uint8_t* rgb) { return 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]; }

double psnr_of(double squares, std::size_t count) {
  if (squares == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * static_cast<double>(count) / squares);
}

}  // namespace

double psnr(const files::RgbImage& a, const files::RgbImage& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = static_cast<double>(a.pixels[i]) - static_cast<double>(b.pixels[i]);
    squares += d * d;
  }
  return psnr_of(squares, a.pixels.size());
}

double luma_psnr(const files::RgbImage& a, const files::RgbImage& b) {
  double squares = 0;
  for (std::size_t i = 0; i < a.pixels.size(); i += 3) {
    const double d = luma(&a.pixels[i]) - luma(&b.pixels[i]);
    squares += d * d;
  }
  return psnr_of(squares, a.pixels.size() / 3);
}

}  // namespace test
