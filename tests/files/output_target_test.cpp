/*
 * Checks how output paths are matched to the files behind them. The fixture gives each test a
 * folder holding old.wav; the tests then hand option and path pairs to check_outputs and read back
 * its exit code and error text, or resolve one path with find_output. Outputs clash by the file
 * they reach, not by the spelling of the path.
 */
#include "output/output_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test processes that run at the same time out of each other's folder.
    root = fs::temp_directory_path() / ("kypsnow-output-target-" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "old.wav") << "OLD";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

// A hard link is one file under two names, as a symlink is.
TEST_F(OutputTargetTest, TwoNamesOfOneFileClashWhateverTheKindOfLink) {
  fs::create_hard_link(root / "old.wav", root / "hard.bin");
  fs::create_symlink(root / "old.wav", root / "soft.bin");
  for (const char* other : {"hard.bin", "soft.bin", "old.wav"}) {
    const files::OutputCheck check =
        files::check_outputs({{"--wav", root / "old.wav"}, {"--dump", root / other}});
    EXPECT_EQ(check.exit_code, files::kExitOutputsClash) << other;
    EXPECT_NE(check.error.find("--wav and --dump name the same file"), std::string::npos) << check.error;
  }
  // Two new names in one folder, written as ./a and a, are one file too.
  const files::OutputCheck fresh =
      files::check_outputs({{"--wav", root / "new.wav"}, {"--dump", root / "." / "new.wav"}});
  // Neither spelling exists on disk yet, so there is no inode to compare and the match has to come
  // from the paths themselves.
  EXPECT_EQ(fresh.exit_code, files::kExitOutputsClash) << fresh.error;
}

TEST_F(OutputTargetTest, TheNullDeviceTakesAnyNumberOfOutputs) {
  EXPECT_EQ(files::check_outputs({{"--wav", "/dev/null"}, {"--dump", "/dev/null"}}).exit_code, 0);
}

TEST_F(OutputTargetTest, AnOutputNamingAGuardedInputIsRefusedWithWhatItIs) {
  const files::OutputCheck check =
      files::check_outputs({{"--dump", root / "old.wav"}}, {{"the data file in use", root / "old.wav"}});
  EXPECT_EQ(check.exit_code, files::kExitOutputsClash);
  EXPECT_NE(check.error.find("--dump names the data file in use"), std::string::npos) << check.error;
}

TEST_F(OutputTargetTest, ASymlinkIsFollowedToTheFileItNames) {
  fs::create_directories(root / "real");
  // The folder real exists but later.wav does not, so the link dangles.
  fs::create_symlink(root / "real" / "later.wav", root / "dangling.wav");
  std::string error;
  const auto target = files::find_output(root / "dangling.wav", error);
  ASSERT_TRUE(target) << error;
  EXPECT_EQ(target->kind, files::OutputTarget::Kind::file);
  // Only the folder goes through canonical, which fails on a path that does not exist.
  EXPECT_EQ(target->path, fs::canonical(root / "real") / "later.wav");
}

}  // namespace
