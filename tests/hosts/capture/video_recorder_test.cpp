#include "capture/video_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture/monitor_picture.h"
#include "capture/segment_pool.h"
#include "devices/vga_timing.h"
#include "support/capture_fixtures.h"
#include "support/decoded_video.h"

namespace {

TEST(SegmentWorkersTest, OneWorkerACoreTheProcessMayUseWithinTheMemoryBound) {
  struct Case {
    unsigned cores;
    unsigned workers;
  };
  // 0 is what hardware_concurrency says when it cannot tell.
  constexpr Case kCases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {9, 9}, {15, 15}, {64, 64}, {65, 64}, {512, 64}};
  for (const Case& c : kCases) EXPECT_EQ(hosts::segment_workers(c.cores), c.workers) << c.cores << " cores";
}

TEST(SegmentWorkersTest, TheProcessMayUseAtLeastOneCore) { EXPECT_GE(hosts::usable_cores(), 1u); }

using hosts::DisplayFrame;
using machine::kSecond;

// The first sample of the decoded sound louder than `level`, or -1.
long first_loud_sample(const std::vector<float>& audio, float level) {
  for (std::size_t i = 0; i < audio.size(); ++i) {
    if (std::fabs(audio[i]) > level) return static_cast<long>(i);
  }
  return -1;
}

// Text screens, then graphics whose colours and square move every frame.
std::vector<DisplayFrame> varied_frames() {
  std::vector<DisplayFrame> frames = {test::text_frame(1, "C:\\>kypsnow"),
                                      test::text_frame(2, "C:\\>kypsnow")};
  for (int step = 0; step < 12; ++step)
    frames.push_back(test::graphics_frame(3 + static_cast<unsigned>(step), step));
  return frames;
}

// Records `frames` from retrace 1 on, with no sound.
void record(const std::filesystem::path& path, const std::vector<DisplayFrame>& frames,
            const hosts::VideoEncoding& encoding = {}) {
  std::string error;
  auto video = hosts::VideoRecorder::open(path, machine::vga_timing::retrace_start(1), error, encoding);
  ASSERT_TRUE(video) << error;
  for (const DisplayFrame& frame : frames) ASSERT_TRUE(video->add_frame(frame, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path)) << "the file appears only when complete";
  ASSERT_TRUE(video->finish(machine::vga_timing::retrace_start(frames.size() + 1), error)) << error;
}

// Every decoded frame is the monitor picture of its display.
void expect_monitor_pictures(const test::DecodedVideo& decoded, const std::vector<DisplayFrame>& frames) {
  ASSERT_EQ(decoded.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    files::RgbImage expected;
    hosts::monitor_picture(test::rendered(frames[i]), expected);
    // The brightness keeps every pixel; the colour is stored at half the
    // resolution, as in every video that browsers play, which blurs the
    // edges between these blocks of unrelated colours.
    EXPECT_GT(test::luma_psnr(decoded.frames[i], expected), 40.0) << "frame " << i;
    EXPECT_GT(test::psnr(decoded.frames[i], expected), 30.0) << "frame " << i;
  }
}

TEST(VideoRecorderTest, FramesAreTheMonitorPicturesAtTheRefreshRate) {
  test::ScratchFolder folder;
  const auto path = folder.path / "run.mp4";
  const std::vector<DisplayFrame> frames = varied_frames();
  record(path, frames);
  EXPECT_EQ(folder.entries(), 1u) << "no temporary file left";

  test::DecodedVideo decoded;
  std::string error;
  ASSERT_TRUE(test::decode_video(path, decoded, error)) << error;
  EXPECT_EQ(decoded.codec, "h264");
  EXPECT_EQ(decoded.width, 1280);
  EXPECT_EQ(decoded.height, 960);
  EXPECT_EQ(decoded.rate_numerator, 125'875);
  EXPECT_EQ(decoded.rate_denominator, 1'796);
  EXPECT_FALSE(decoded.has_audio) << "the card never played";
  expect_monitor_pictures(decoded, frames);
}

// Segments of 4 frames, the last one short, encoded by one worker and by
// three side by side.
TEST(VideoRecorderTest, SegmentsJoinFrameExactlyAndTheWorkersChangeNoByte) {
  test::ScratchFolder folder;
  const std::vector<DisplayFrame> frames = varied_frames();
  record(folder.path / "one.mp4", frames, {.segment_frames = 4, .workers = 1});
  record(folder.path / "three.mp4", frames, {.segment_frames = 4, .workers = 3});

  test::DecodedVideo decoded;
  std::string error;
  ASSERT_TRUE(test::decode_video(folder.path / "three.mp4", decoded, error)) << error;
  expect_monitor_pictures(decoded, frames);
  EXPECT_EQ(test::file_bytes(folder.path / "one.mp4"), test::file_bytes(folder.path / "three.mp4"));
}

TEST(VideoRecorderTest, SoundStaysAtItsEmulatedTimeAndLastsAsLongAsThePicture) {
  test::ScratchFolder folder;
  const auto path = folder.path / "run.mp4";
  constexpr std::uint64_t kFrames = 140;  // two seconds
  const machine::EmuTime start = machine::vga_timing::retrace_start(10);
  const machine::EmuTime end = machine::vga_timing::retrace_start(10 + kFrames);
  constexpr machine::EmuTime kCardPeriod = 45 * machine::kMicrosecond;  // 22,222 Hz
  constexpr std::size_t kCardRate = 22'222;
  std::string error;
  // Segments of half a second, so that the sound spans several.
  auto video = hosts::VideoRecorder::open(path, start, error, {.segment_frames = 35});
  ASSERT_TRUE(video) << error;
  const DisplayFrame black = test::graphics_frame(1, 0);
  for (std::uint64_t i = 0; i < kFrames; ++i) ASSERT_TRUE(video->add_frame(black, error));
  // Silence before the capture, then a tone from 1.5 s into it.
  const std::vector<std::uint8_t> silence(kCardRate / 2, 128);
  std::vector<std::uint8_t> tone(kCardRate / 4);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 20) % 2 != 0 ? 200 : 56;
  video->add_audio(start - kSecond / 4, kCardPeriod, silence);
  video->add_audio(start + kSecond * 3 / 2, kCardPeriod, tone);
  ASSERT_TRUE(video->finish(end, error)) << error;

  test::DecodedVideo decoded;
  ASSERT_TRUE(test::decode_video(path, decoded, error)) << error;
  ASSERT_TRUE(decoded.has_audio);
  ASSERT_EQ(decoded.audio_rate, 48'000);
  EXPECT_EQ(decoded.frames.size(), kFrames);
  const double seconds = static_cast<double>(end - start) / kSecond;
  EXPECT_NEAR(static_cast<double>(decoded.audio.size()) / 48'000.0, seconds, 1024.0 / 48'000.0);
  const long onset = first_loud_sample(decoded.audio, 0.2F);
  ASSERT_GE(onset, 0);
  EXPECT_NEAR(static_cast<double>(onset) / 48'000.0, 1.5, 1.0 / 70.086) << "within one frame";
}

TEST(VideoRecorderTest, RefusesBadNamesAndFoldersAndLeavesNothingBehind) {
  test::ScratchFolder folder;
  const std::vector<std::filesystem::path> bad = {folder.path / "run.avi",
                                                  folder.path / "missing" / "run.mp4", folder.path};
  for (const auto& path : bad) {
    std::string error;
    EXPECT_FALSE(hosts::VideoRecorder::open(path, 0, error)) << path;
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  {
    std::string error;
    // Two segments at work and a third being filled.
    auto video = hosts::VideoRecorder::open(folder.path / "cut.mp4", 0, error, {.segment_frames = 2});
    ASSERT_TRUE(video) << error;
    for (int step = 0; step < 5; ++step) ASSERT_TRUE(video->add_frame(test::graphics_frame(1, step), error));
  }  // dropped without finish(), as after a failed or interrupted run
  EXPECT_EQ(folder.entries(), 0u);
}

}  // namespace
