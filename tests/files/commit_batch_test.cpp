#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "output/pending_file.h"
#include "output/stop_signal.h"

namespace {

namespace fs = std::filesystem;

class CommitBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("kypsnow-commit-batch-" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "old.wav") << "OLD";
  }
  void TearDown() override {
    files::stop_signal().store(0);
    fs::remove_all(root);
  }

  // A pending file for `name` whose temporary holds `text`.
  files::PendingFile pending(const std::string& name, const std::string& text) {
    files::PendingFile file;
    std::string error;
    EXPECT_TRUE(file.create(root / name, error)) << error;
    std::ofstream(file.temporary()) << text;
    return file;
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The names in the folder, hidden temporaries included.
  [[nodiscard]] std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(root), fs::directory_iterator()));
  }

  fs::path root;
};

TEST_F(CommitBatchTest, NamesEveryFileItHolds) {
  files::CommitBatch batch;
  batch.add(pending("old.wav", "NEW"));
  batch.add(pending("run.bin", "DUMP"));
  std::string error;
  ASSERT_TRUE(batch.commit(error)) << error;
  EXPECT_EQ(read(root / "old.wav"), "NEW");
  EXPECT_EQ(read(root / "run.bin"), "DUMP");
  EXPECT_EQ(entries(), 2U);
}

TEST_F(CommitBatchTest, AfterAStopSignalNamesNoneAndLeavesNothingHidden) {
  files::CommitBatch batch;
  batch.add(pending("old.wav", "NEW"));
  batch.add(pending("run.bin", "DUMP"));
  files::stop_signal().store(SIGTERM);
  std::string error;
  EXPECT_FALSE(batch.commit(error));
  EXPECT_NE(error.find("stopped by a signal"), std::string::npos) << error;
  EXPECT_EQ(read(root / "old.wav"), "OLD");
  EXPECT_FALSE(fs::exists(root / "run.bin"));
  EXPECT_EQ(entries(), 1U);
}

// A batch dropped before its commit, as after a failed run, leaves no
// temporary file behind; a moved-from file has none to leave.
TEST_F(CommitBatchTest, ABatchNeverCommittedLeavesNoTemporary) {
  {
    files::PendingFile first = pending("run.bin", "DUMP");
    files::CommitBatch batch;
    batch.add(std::move(first));
    first.discard();
    EXPECT_EQ(entries(), 2U);
  }
  EXPECT_EQ(entries(), 1U);
  EXPECT_EQ(read(root / "old.wav"), "OLD");
}

// The renames are made with the stop signals held back: one that comes then
// is seen only once they are all done.
TEST(StopSignalsHeldTest, ASignalWaitsUntilTheHoldEnds) {
  files::install_stop_handlers();
  files::stop_signal().store(0);
  {
    const files::StopSignalsHeld held;
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(files::stop_signal().load(), 0);
  }
  EXPECT_EQ(files::stop_signal().load(), SIGTERM);
  files::stop_signal().store(0);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace
