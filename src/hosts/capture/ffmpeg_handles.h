#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

// Owners for FFmpeg's objects, freed by FFmpeg's own functions.
namespace hosts::ffmpeg {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecParametersFree {
  void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
struct ResamplerFree {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
// An output context with its file, closed if open.
struct OutputFree {
  void operator()(AVFormatContext* context) const {
    if ((context->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct InputFree {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using CodecParameters = std::unique_ptr<AVCodecParameters, CodecParametersFree>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFree>;
using Output = std::unique_ptr<AVFormatContext, OutputFree>;
using Input = std::unique_ptr<AVFormatContext, InputFree>;

// FFmpeg's words for an error code.
inline std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Says in `error` what failed and FFmpeg's words for why; returns false.
inline bool fail(std::string& error, const std::string& what, int code) {
  error = what + ": " + error_text(code);
  return false;
}

// Encodes `frame` (or flushes with nullptr) and hands every packet to
// `take`, which returns false if it cannot keep it.
template <typename Take>
bool encode(AVCodecContext& codec, const AVFrame* frame, AVPacket& packet, Take take, std::string& error) {
  const int sent = avcodec_send_frame(&codec, frame);
  if (sent < 0) return fail(error, "cannot encode", sent);
  for (;;) {
    const int received = avcodec_receive_packet(&codec, &packet);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return fail(error, "cannot encode", received);
    if (!take(packet)) {
      error = "no memory for the encoded video";
      return false;
    }
    av_packet_unref(&packet);
  }
}

}  // namespace hosts::ffmpeg
