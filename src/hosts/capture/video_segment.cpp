#include "capture/video_segment.h"

#include <cstring>
#include <utility>

namespace hosts {

namespace {

// Move the packet's data into a packet of the segment's own.
bool keep_packet(VideoSegment& segment, AVPacket& packet) {
  ffmpeg::Packet kept(av_packet_alloc());
  if (!kept) return false;
  av_packet_move_ref(kept.get(), &packet);
  segment.packets.push_back(std::move(kept));
  return true;
}

}  // namespace

ffmpeg::CodecContext open_h264_encoder(int segment_frames, std::string& error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    error = "this FFmpeg has no H.264 encoder (libx264)";
    return nullptr;
  }
  ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
  if (!context) {
    error = "out of memory";
    return nullptr;
  }
  context->width = kMonitorWidth;
  context->height = kMonitorHeight;
  context->sample_aspect_ratio = {1, 1};
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = kFrameTime;
  context->framerate = kFrameRate;
  context->gop_size = segment_frames;
  context->color_range = AVCOL_RANGE_MPEG;
  context->colorspace = AVCOL_SPC_BT709;
  context->color_primaries = AVCOL_PRI_BT709;
  context->color_trc = AVCOL_TRC_BT709;
  // One thread per encoder: x264's bytes depend on its number of threads,
  // and the segments bring the parallel work.
  context->thread_count = 1;
  context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // x264's fastest analysis suits these flat colours and whole-pixel edges
  // (docs/measurements.md, "Video encoding"). Of what "ultrafast" leaves
  // out, the arithmetic coder (CABAC, for smaller files) and the loop filter
  // (which clears faint traces of moving edges in the dark sky) are worth
  // their cost and are back. These tools are all Main profile's, which every
  // browser and player decodes.
  av_dict_set(&options, "preset", "ultrafast", 0);
  av_dict_set(&options, "crf", "18", 0);
  av_dict_set(&options, "profile", "main", 0);
  av_dict_set(&options, "x264-params", "cabac=1:deblock=0,0", 0);
  const int opened = avcodec_open2(context.get(), codec, &options);
  av_dict_free(&options);
  if (opened < 0) {
    ffmpeg::fail(error, "cannot start the H.264 encoder", opened);
    return nullptr;
  }
  return context;
}

bool SegmentEncoder::encode(VideoSegment& segment, const std::atomic<bool>& cancelled, std::string& error) {
  // A fresh encoder: the segment begins with a key frame and its bytes depend
  // on its own frames alone.
  ffmpeg::CodecContext codec = open_h264_encoder(segment_frames_, error);
  if (!codec || !prepare_picture(error)) return false;
  if (!same_headers(*codec)) {
    error = "the H.264 encoder made other stream headers for a part of the video";
    return false;
  }
  const auto keep = [&segment](AVPacket& packet) { return keep_packet(segment, packet); };
  std::int64_t pts = segment.first_frame;
  for (const DisplayFrame& frame : segment.frames) {
    if (cancelled.load()) {
      error = "the video was abandoned";
      return false;
    }
    if (!encode_frame(*codec, frame, pts++, segment, error)) return false;
  }
  return ffmpeg::encode(*codec, nullptr, *packet_, keep, error);
}

bool SegmentEncoder::prepare_picture(std::string& error) {
  if (picture_) return true;
  picture_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!picture_ || !packet_) return ffmpeg::fail(error, "cannot make a frame", AVERROR(ENOMEM));
  picture_->width = kMonitorWidth;
  picture_->height = kMonitorHeight;
  picture_->format = AV_PIX_FMT_YUV420P;
  picture_->color_range = AVCOL_RANGE_MPEG;
  picture_->colorspace = AVCOL_SPC_BT709;
  const int made = av_frame_get_buffer(picture_.get(), 0);
  if (made < 0) return ffmpeg::fail(error, "cannot make a frame", made);
  return true;
}

bool SegmentEncoder::same_headers(const AVCodecContext& codec) const {
  return codec.extradata_size == stream_.extradata_size &&
         std::memcmp(codec.extradata, stream_.extradata, static_cast<std::size_t>(codec.extradata_size)) == 0;
}

bool SegmentEncoder::encode_frame(AVCodecContext& codec, const DisplayFrame& frame, std::int64_t pts,
                                  VideoSegment& segment, std::string& error) {
  render_display(frame, display_);
  // A still display is scaled once.
  if (!have_picture_ || display_.width != last_display_.width || display_.pixels != last_display_.pixels) {
    const int writable = av_frame_make_writable(picture_.get());
    if (writable < 0) return ffmpeg::fail(error, "cannot make a frame", writable);
    scaler_.to_yuv420(display_, {picture_->data[0], picture_->data[1], picture_->data[2]},
                      {picture_->linesize[0], picture_->linesize[1], picture_->linesize[2]});
    std::swap(last_display_, display_);
    have_picture_ = true;
  }
  picture_->pts = pts;
  const auto keep = [&segment](AVPacket& packet) { return keep_packet(segment, packet); };
  return ffmpeg::encode(codec, picture_.get(), *packet_, keep, error);
}

}  // namespace hosts
