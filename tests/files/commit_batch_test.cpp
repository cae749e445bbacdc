#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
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

namespace {

// Whether the folder holds any hidden file.
bool has_hidden_files(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().front() == '.') return true;
  }
  return false;
}

}  // namespace

// A rename that fails after others were done puts those back: the old file
// as it was, no new file, no hidden file.
TEST_F(CommitBatchTest, ARenameFailingPartWayUndoesTheOthers) {
  files::CommitBatch batch;
  batch.add(pending("old.wav", "NEW"));
  batch.add(pending("new.gif", "GIF"));
  batch.add(pending("late.dump", "DUMP"));
  // The last name turns into a folder while the run goes on.
  fs::create_directories(root / "late.dump" / "inside");
  std::string error;
  EXPECT_FALSE(batch.commit(error));
  EXPECT_NE(error.find("late.dump"), std::string::npos) << error;
  EXPECT_EQ(read(root / "old.wav"), "OLD");
  EXPECT_FALSE(fs::exists(root / "new.gif"));
  EXPECT_TRUE(fs::is_directory(root / "late.dump" / "inside"));
  EXPECT_FALSE(has_hidden_files(root));
}

TEST_F(CommitBatchTest, AReplacedFileKeepsItsPermissions) {
  fs::permissions(root / "old.wav", fs::perms::owner_read | fs::perms::owner_write);
  files::CommitBatch batch;
  batch.add(pending("old.wav", "NEW"));
  std::string error;
  ASSERT_TRUE(batch.commit(error)) << error;
  EXPECT_EQ(read(root / "old.wav"), "NEW");
  EXPECT_EQ(fs::status(root / "old.wav").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Every name that fits the folder has a temporary that fits, however long.
TEST_F(CommitBatchTest, TheLongestNameHasATemporary) {
  const std::string longest(251, 'n');
  files::CommitBatch batch;
  batch.add(pending(longest + ".wav", "NEW"));
  std::string error;
  ASSERT_TRUE(batch.commit(error)) << error;
  EXPECT_EQ(read(root / (longest + ".wav")), "NEW");
}

// A temporary left by a process that is gone goes when the same output is
// written again; one of a running process stays.
TEST_F(CommitBatchTest, ADeadRunsTemporaryIsRemovedALiveOnesKept) {
  pid_t dead = 999999;
  while (::kill(dead, 0) == 0 || errno != ESRCH) --dead;
  const fs::path stale = root / (".old.wav.kypsnow-" + std::to_string(dead) + ".AbCdEf");
  const fs::path live = root / (".old.wav.kypsnow-" + std::to_string(::getppid()) + ".LiVeOn");
  std::ofstream(stale) << "PARTIAL";
  std::ofstream(live) << "PARTIAL";
  files::PendingFile file = pending("old.wav", "NEW");
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
}
