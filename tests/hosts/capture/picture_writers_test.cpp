/*
 * Queues small numbered pictures on PictureWriters and checks that they get their names together
 * or not at all. write() opens the folder with every name, creates a pending file for each picture
 * and moves both into the writers. finish() then gathers the written files in a CommitBatch, and
 * only its commit() makes them appear under their names.
 */
#include "capture/picture_writers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "output/pending_folder.h"
#include "support/capture_fixtures.h"
#include "support/png_pixels.h"

namespace {

namespace fs = std::filesystem;

class PictureWritersTest : public ::testing::Test {
 protected:
  // A 4x2 picture whose first pixel is colour `n`, grey `n` in the palette.
  static files::PaletteImage picture(std::uint8_t n) {
    // All eight pixels start as index 0, which stays black. Only the first gets index n, whose
    // palette entry is grey n, so the decoded file tells which picture it holds.
    files::PaletteImage image{4, 2, std::vector<std::uint8_t>(8, 0), {}};
    image.pixels[0] = n;
    for (std::size_t c = 0; c < 3; ++c) image.palette[3u * n + c] = n;
    return image;
  }

  static std::string name(int n) { return "p" + std::to_string(n) + ".png"; }

  // Queues pictures 1..count (none of `broken`, whose pixels do not fill it).
  void write(hosts::PictureWriters& writers, int count, std::vector<int> broken = {}) {
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) names.push_back(name(n));
    folder.open(root, names);
    for (int n = 1; n <= count; ++n) {
      files::PendingFile file;
      std::string error;
      ASSERT_TRUE(folder.create(file, name(n), error)) << error;
      files::PaletteImage image = picture(static_cast<std::uint8_t>(n));
      // Seven pixels for a 4x2 picture make the writing fail.
      if (std::find(broken.begin(), broken.end(), n) != broken.end()) image.pixels.pop_back();
      writers.write(std::move(file), std::move(image), static_cast<std::uint64_t>(n));
    }
  }

  // Must stay the first member: root refers to its path, and being destroyed last it outlives the
  // pending folder inside it.
  test::ScratchFolder scratch;
  const fs::path& root = scratch.path;
  files::PendingFolder folder;
};

TEST_F(PictureWritersTest, EveryPictureIsWrittenWholeAndNamedAtTheCommit) {
  constexpr int kCount = 40;
  hosts::PictureWriters writers(3);
  write(writers, kCount);
  files::CommitBatch batch;
  std::string error;
  ASSERT_TRUE(writers.finish(batch, error)) << error;
  EXPECT_FALSE(fs::exists(root / name(1))) << "named before the commit";
  ASSERT_TRUE(batch.commit(error)) << error;
  EXPECT_EQ(scratch.entries(), static_cast<std::size_t>(kCount));
  for (int n = 1; n <= kCount; ++n) {
    const std::vector<std::uint8_t> rgb = test::png_rgb_pixels(root / name(n));
    // 4x2 pixels of three bytes make 24. Byte 0 is the first pixel's red, equal to n, and byte 3
    // the second pixel's, which is 0.
    ASSERT_EQ(rgb.size(), 24U) << name(n);
    EXPECT_EQ(rgb[0], n) << name(n);
    EXPECT_EQ(rgb[3], 0) << name(n);
  }
}

TEST_F(PictureWritersTest, TheEarliestFailedPictureIsToldAndNoneIsNamed) {
  hosts::PictureWriters writers(4);
  // The broken numbers are out of order on purpose: the error must name picture 7, the lowest,
  // whichever failure happens first.
  write(writers, 30, {25, 7, 19});
  files::CommitBatch batch;
  std::string error;
  EXPECT_FALSE(writers.finish(batch, error));
  EXPECT_NE(error.find(name(7)), std::string::npos) << error;
  EXPECT_TRUE(batch.empty());
}

TEST_F(PictureWritersTest, PicturesNotYetNamedLeaveNothingWhenTheWritersGo) {
  {
    // The inner scope destroys the writers without finish() while the folder object still lives.
    hosts::PictureWriters writers(2);
    write(writers, 20);
  }
  EXPECT_EQ(scratch.entries(), 0U);
}

}  // namespace
