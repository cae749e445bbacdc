// The entry point of kypsnow-video.so, the module that holds the video
// writer and links FFmpeg's libraries; it is all the module shows.
#include "capture/ffmpeg_video_writer.h"

extern "C" __attribute__((visibility("default"))) hosts::VideoWriter* kypsnow_open_video_writer_1(
    const hosts::VideoWriterRequest* request, std::string* error) {
  return hosts::open_ffmpeg_video_writer(*request, *error).release();
}

// The name above is the one the programs look for.
static_assert(std::string_view(hosts::kVideoWriterEntry) == "kypsnow_open_video_writer_1");
