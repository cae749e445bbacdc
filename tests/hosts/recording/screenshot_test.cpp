/*
 * Checks which folder screenshots go to and that saving one leaves two PNG files, the monitor
 * picture and the exact one, or none at all. The saving tests run save_screenshot in a scratch
 * folder and then count its entries, so a leftover temporary file would show up too. The note it
 * fills in is checked for the reason of a failure or the names used.
 */
#include "recording/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csignal>

#include "output/stop_signal.h"
#include "support/capture_fixtures.h"

namespace {

using hosts::pictures_folder;

// The width and height of a PNG file, or 0x0.
std::pair<unsigned, unsigned> png_size(const std::filesystem::path& path) {
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {0, 0};
  const std::pair<unsigned, unsigned> size = {image.width, image.height};
  // The pixels are not read, so the reader's state has to be freed here; the size is copied out
  // before that.
  png_image_free(&image);
  return size;
}

TEST(ScreenshotTest, PicturesGoToTheXdgPicturesFolderWhenItExists) {
  test::ScratchFolder home;
  std::filesystem::create_directory(home.path / "Bilder");
  const std::string bilder = (home.path / "Bilder").string();
  const std::string user_dirs =
      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  struct Case {
    const char* what;
    std::optional<std::string> variable;
    std::string user_dirs;
    std::filesystem::path expected;
  };
  // The variable comes first, then user-dirs.dirs, then the current folder. A source is passed
  // over when its folder does not exist, as with "gone", and so is a relative path.
  const Case cases[] = {
      {"the variable", bilder, "", bilder},
      {"user-dirs.dirs", std::nullopt, user_dirs, bilder},
      {"a variable naming no folder", (home.path / "gone").string(), user_dirs, bilder},
      {"a relative path", "Bilder", "", "."},
      {"user-dirs.dirs naming no folder", std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", "."},
      {"nothing", std::nullopt, "", "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictures_folder(c.variable, home.path.string(), c.user_dirs), c.expected) << c.what;
  }
}

TEST(ScreenshotTest, SavesTheMonitorPictureAndTheExactOneWithoutOverwriting) {
  test::ScratchFolder folder;
  const hosts::DisplayFrame frame = test::graphics_frame(5, 0);
  // Both calls get the same second, so the second pair finds its names taken and must get "-2"
  // instead of replacing the first.
  const std::time_t when = 1'800'000'000;
  std::string first;
  std::string second;
  ASSERT_TRUE(hosts::save_screenshot(frame, folder.path, when, first)) << first;
  ASSERT_TRUE(hosts::save_screenshot(frame, folder.path, when, second)) << second;
  EXPECT_EQ(folder.entries(), 4u);
  std::vector<std::filesystem::path> monitor;
  std::vector<std::filesystem::path> exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    const auto size = png_size(entry.path());
    (size == std::pair<unsigned, unsigned>{1280, 960} ? monitor : exact).push_back(entry.path());
    // What is not a monitor picture must be exactly the frame's 320x200; an unreadable file counts
    // as 0x0 and fails here.
    if (size != std::pair<unsigned, unsigned>{1280, 960}) {
      EXPECT_EQ(size, (std::pair<unsigned, unsigned>{320, 200})) << entry.path();
    }
  }
  EXPECT_EQ(monitor.size(), 2u);
  EXPECT_EQ(exact.size(), 2u);
  EXPECT_NE(first.find(folder.path.string()), std::string::npos) << first;
  EXPECT_EQ(first.find('\n'), std::string::npos) << "one line";
  EXPECT_NE(second.find("-2"), std::string::npos) << second;
}

// The exact picture's name a link into a missing folder: the free-name
// check passes it over (no file is there), its writing fails after the
// window's picture is made. Neither is named.
TEST(ScreenshotTest, APairThatCannotBeWrittenWholeLeavesNeither) {
  test::ScratchFolder folder;
  const hosts::DisplayFrame frame = test::graphics_frame(5, 0);
  const std::time_t when = 1'800'000'000;
  std::tm local{};
  // Builds the name save_screenshot will choose for this time, in local time as well. The link
  // stands in the way only if the two names agree.
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "kypsnow-%Y%m%d-%H%M%S", &local);
  std::filesystem::create_symlink(folder.path / "gone" / "x.png",
                                  folder.path / (std::string(stamp) + "-320x200.png"));
  std::string note;
  EXPECT_FALSE(hosts::save_screenshot(frame, folder.path, when, note));
  EXPECT_NE(note.find("missing"), std::string::npos) << note;
  // The one entry left is the link itself.
  EXPECT_EQ(folder.entries(), 1u) << "the window's picture was named without its partner";
}

TEST(ScreenshotTest, AStopSignalLeavesNeitherPicture) {
  test::ScratchFolder folder;
  // Only the flag is set, no signal is raised, so the test process goes on.
  files::stop_signal().store(SIGTERM);
  std::string note;
  const bool saved = hosts::save_screenshot(test::graphics_frame(5, 0), folder.path, 1'800'000'000, note);
  // The flag is shared by the whole process. It is cleared before the checks so that later tests
  // can save again.
  files::stop_signal().store(0);
  EXPECT_FALSE(saved);
  EXPECT_NE(note.find("signal"), std::string::npos) << note;
  EXPECT_EQ(folder.entries(), 0u);
}

}  // namespace
