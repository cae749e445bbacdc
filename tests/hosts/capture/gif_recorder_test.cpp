/*
 * Records made-up display frames with GifRecorder, reads the file back with giflib and compares
 * the result pixel for pixel with the rendered frames. record() writes the GIF and hands its path
 * to show_gif(), which paints the images one after another on a single canvas with draw() and
 * keeps a copy for each tick. The tests then use gif_tick_retrace() to find the frame that a tick
 * must match.
 */
#include "capture/gif_recorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/capture_fixtures.h"

namespace {

using files::RgbImage;
using hosts::DisplayFrame;

// What a browser shows of a GIF, one picture per 2/100 s tick.
struct ShownGif {
  int width = 0;
  int height = 0;
  std::vector<files::RgbImage> ticks;
  bool loops = false;
};

// Paints one image over what the canvas already shows: transparent pixels keep the earlier colour,
// so an image may hold just the part that changed. The image's own palette goes before the global
// one. Nothing is clipped, so the image must lie within the canvas.
void draw(const SavedImage& image, const ColorMapObject& global, files::RgbImage& canvas, int transparent) {
  const GifImageDesc& desc = image.ImageDesc;
  const ColorMapObject& map = desc.ColorMap != nullptr ? *desc.ColorMap : global;
  for (int y = 0; y < desc.Height; ++y) {
    for (int x = 0; x < desc.Width; ++x) {
      const int index = image.RasterBits[y * desc.Width + x];
      if (index == transparent) continue;
      const GifColorType colour = map.Colors[index];
      const auto at = static_cast<std::size_t>(3 * ((desc.Top + y) * canvas.width + desc.Left + x));
      canvas.pixels[at] = colour.Red;
      canvas.pixels[at + 1] = colour.Green;
      canvas.pixels[at + 2] = colour.Blue;
    }
  }
}

ShownGif show_gif(const std::filesystem::path& path) {
  ShownGif shown;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  // A file that cannot be read fails the test here and yields a size of 0 and no ticks, so callers
  // must check the size or tick count before they index pixels.
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "cannot read the GIF";
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
    return shown;
  }
  shown.width = gif->SWidth;
  shown.height = gif->SHeight;
  // The canvas starts black and is not cleared between images, because each may build on the one
  // before. Disposal modes are not looked at.
  files::RgbImage canvas{gif->SWidth, gif->SHeight,
                         std::vector<std::uint8_t>(static_cast<std::size_t>(3 * gif->SWidth * gif->SHeight))};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    // Zeroed first, so that an image without a control block keeps a delay of 0 and fails the
    // minimum below.
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    EXPECT_EQ(control.DelayTime % hosts::kGifFrameDelay, 0);
    EXPECT_GE(control.DelayTime, hosts::kGifFrameDelay) << "browsers slow down shorter delays";
    draw(image, *gif->SColorMap, canvas, control.TransparentColor);
    // Delays count hundredths of a second: with 2 to a tick, a delay of 6 adds three copies of the
    // canvas.
    for (int t = 0; t < control.DelayTime / hosts::kGifFrameDelay; ++t) shown.ticks.push_back(canvas);
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The application block with this 11-byte name is what makes browsers repeat a GIF. Its
      // repeat count is not checked.
      shown.loops = shown.loops || (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                                    std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0");
    }
  }
  DGifCloseFile(gif, nullptr);
  return shown;
}

// Records `frames` as retraces 0, 1, 2, ... and returns what the GIF shows.
ShownGif record(const std::vector<DisplayFrame>& frames, test::ScratchFolder& folder) {
  const auto path = folder.path / "run.gif";
  std::string error;
  auto gif = hosts::GifRecorder::open(path, error);
  EXPECT_TRUE(gif) << error;
  if (!gif) return {};
  for (const DisplayFrame& frame : frames) EXPECT_TRUE(gif->add_retrace(frame, error)) << error;
  // The file may take its name only in finish(), and the single folder entry afterwards shows that
  // no temporary file stays behind.
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(gif->finish(error)) << error;
  EXPECT_EQ(folder.entries(), 1u);
  return show_gif(path);
}

TEST(GifRecorderTest, TicksShowTheRetraceOnTheScreenAtTheirTime) {
  EXPECT_EQ(hosts::gif_tick_retrace(0), 0u);
  EXPECT_EQ(hosts::gif_tick_retrace(1), 1u);
  // Tick 3 is 0.06 s in, when 4.2 retraces have passed at 70.086 a second; the fraction is
  // dropped.
  EXPECT_EQ(hosts::gif_tick_retrace(3), 4u);
  EXPECT_EQ(hosts::gif_tick_retrace(50), 70u) << "a second in, 70.086 retraces have passed";
  EXPECT_EQ(hosts::gif_tick_retrace(50 * 600), 42'051u) << "ten minutes";
}

TEST(GifRecorderTest, EveryTickShowsTheDisplaysExactColours) {
  // Colours and pixels change at every retrace; some retraces repeat.
  std::vector<DisplayFrame> frames;
  // Steps 0 to 19 all differ, then picture 20 stands for the other 20 retraces.
  for (int step = 0; step < 40; ++step) frames.push_back(test::graphics_frame(0, step < 20 ? step : 20));
  test::ScratchFolder folder;
  const ShownGif shown = record(frames, folder);
  EXPECT_TRUE(shown.loops);
  ASSERT_EQ(shown.width, 320);
  ASSERT_EQ(shown.height, 200);
  // Forty retraces last about 0.571 s, or 28.5 ticks. Tick 28 still falls on retrace 39, the last
  // frame; tick 29 would index past the end.
  ASSERT_GE(shown.ticks.size(), 27u);
  for (std::size_t tick = 0; tick < shown.ticks.size(); ++tick) {
    const DisplayFrame& frame = frames[hosts::gif_tick_retrace(tick)];
    EXPECT_TRUE(shown.ticks[tick].pixels == test::rendered(frame).pixels) << "tick " << tick;
  }
}

TEST(GifRecorderTest, AGraphicsDisplayInATextSizedGifIsDoubledAndCentred) {
  std::vector<DisplayFrame> frames = {test::text_frame(0, "C:\\>kypsnow"),
                                      test::text_frame(1, "C:\\>kypsnow"), test::graphics_frame(2, 3),
                                      test::graphics_frame(3, 3)};
  test::ScratchFolder folder;
  const ShownGif shown = record(frames, folder);
  ASSERT_EQ(shown.width, 720);
  ASSERT_EQ(shown.height, 400);
  // Ticks 0, 1 and 2 fall on retraces 0, 1 and 2; tick 3 would need retrace 4, which was not
  // recorded.
  ASSERT_EQ(shown.ticks.size(), 3u);
  EXPECT_TRUE(shown.ticks[0].pixels == test::rendered(frames[0]).pixels);
  const files::RgbImage graphics = test::rendered(frames[2]);
  const files::RgbImage& last = shown.ticks[2];
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {100 + 12, 60}, {319, 199}, {157, 101}}) {
    for (int c = 0; c < 3; ++c) {
      const auto in = static_cast<std::size_t>(3 * (y * 320 + x) + c);
      // Doubling makes 320x200 into 640x400, which fills the height and leaves 40 columns at each
      // side. The added ones pick the lower right pixel of each 2x2 block: display pixel (319,
      // 199) is read at column 679, row 399.
      const auto out = static_cast<std::size_t>(3 * ((2 * y + 1) * 720 + 40 + 2 * x + 1) + c);
      EXPECT_EQ(last.pixels[out], graphics.pixels[in]) << x << "," << y;
    }
  }
  EXPECT_EQ(last.pixels[3 * (200 * 720 + 20)], 0) << "black bars at the sides";
}

TEST(GifRecorderTest, RefusesOtherNamesAndUnwritableFolders) {
  test::ScratchFolder folder;
  // One path has the wrong extension, the other a folder that does not exist.
  for (const auto& path : {folder.path / "run.png", folder.path / "missing" / "run.gif"}) {
    std::string error;
    EXPECT_FALSE(hosts::GifRecorder::open(path, error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  }
  std::string error;
  auto gif = hosts::GifRecorder::open(folder.path / "empty.gif", error);
  ASSERT_TRUE(gif);
  EXPECT_FALSE(gif->finish(error)) << "a GIF without frames";
  EXPECT_EQ(folder.entries(), 0u);
}

}  // namespace
