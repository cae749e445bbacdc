/*
 * Exercises a folder that is opened once for a list of names and then asked for one pending file
 * per name. Opening it sweeps out temporaries left by dead processes; create hands out a pending
 * file, its text goes into the temporary, and a CommitBatch gives it the final name. The write
 * helper takes one file along that whole path, so a test calls open first, then write, and looks
 * at what the folder holds.
 */
#include "output/pending_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/capture_fixtures.h"

namespace {

namespace fs = std::filesystem;

class PendingFolderTest : public ::testing::Test {
 protected:
  static std::string read(const fs::path& path) { return test::file_bytes(path); }

  // Makes `name` pending in the folder with `text` in it, and names it.
  void write(files::PendingFolder& folder, const std::string& name, const std::string& text) {
    files::PendingFile file;
    std::string error;
    // A fatal failure here returns from this helper only; the test that called it carries on.
    ASSERT_TRUE(folder.create(file, name, error)) << error;
    EXPECT_EQ(file.name(), root / name);
    // The name may already exist with older content, so the check is that it does not hold the new
    // text yet, not that it is absent.
    EXPECT_FALSE(fs::exists(root / name) && read(root / name) == text) << "named before its commit";
    std::ofstream(file.temporary()) << text;
    files::CommitBatch batch;
    batch.add(std::move(file));
    ASSERT_TRUE(batch.commit(error)) << error;
  }

  // A PID that no process has.
  static pid_t dead_pid() {
    // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH, such
    // as EPERM for another user's process, still means a live PID, so the count goes on down.
    pid_t pid = 999'999;
    while (::kill(pid, 0) == 0 || errno != ESRCH) --pid;
    return pid;
  }

  test::ScratchFolder scratch;
  // Refers into scratch, so it has to be declared after it: members are initialised in the order
  // of their declaration.
  const fs::path& root = scratch.path;
};

TEST_F(PendingFolderTest, NewAndReplacedFilesGetTheirNamesAndTheOldModes) {
  std::ofstream(root / "b.png") << "OLD";
  // These bits make 0640, which differs from the 0644 a new file gets below, so a mode that was
  // not carried over shows up.
  fs::permissions(root / "b.png", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The mask belongs to the whole process. It is fixed here so that a new file's mode is known,
  // 0666 without 022 being 0644, and put back after the writes.
  const mode_t mask = ::umask(022);
  files::PendingFolder folder;
  const std::vector<std::string> names = {"a.png", "b.png"};
  folder.open(root, names);
  write(folder, "a.png", "NEW A");
  write(folder, "b.png", "NEW B");
  ::umask(mask);
  EXPECT_EQ(read(root / "a.png"), "NEW A");
  EXPECT_EQ(read(root / "b.png"), "NEW B");
  struct stat a {};
  struct stat b {};
  ASSERT_EQ(::stat((root / "a.png").c_str(), &a), 0);
  ASSERT_EQ(::stat((root / "b.png").c_str(), &b), 0);
  EXPECT_EQ(a.st_mode & 0777, 0644U);
  EXPECT_EQ(b.st_mode & 0777, 0640U);
  // Nothing is left under a hidden name.
  EXPECT_EQ(scratch.entries(), 2U);
}

TEST_F(PendingFolderTest, OneSweepRemovesTheDeadTemporariesOfItsNamesOnly) {
  const std::string dead = std::to_string(dead_pid());
  const std::string live = std::to_string(::getpid());
  const std::vector<std::string> left = {".a.png.kypsnow-" + dead + ".AbCdEf",
                                         ".b.png.kypsnow-" + dead + ".old000"};
  // Each of these misses one condition for removal: its process is alive, its name is not in the
  // opened list, or it has no number where the PID goes.
  const std::vector<std::string> kept = {".a.png.kypsnow-" + live + ".LiVeOn",
                                         ".c.png.kypsnow-" + dead + ".AbCdEf", ".a.png.kypsnow-x.AbCdEf"};
  for (const auto& name : left) std::ofstream(root / name) << "PARTIAL";
  for (const auto& name : kept) std::ofstream(root / name) << "KEEP";
  files::PendingFolder folder;
  const std::vector<std::string> names = {"a.png", "b.png"};
  folder.open(root, names);
  for (const auto& name : left) EXPECT_FALSE(fs::exists(root / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(root / name)) << name;
}

TEST_F(PendingFolderTest, ASymlinkNameReplacesTheFileItNamesAndStays) {
  std::ofstream(root / "target.png") << "OLD";
  // The link's target is relative, so it is resolved from the link's own folder and not from the
  // working directory.
  fs::create_symlink("target.png", root / "link.png");
  files::PendingFolder folder;
  const std::vector<std::string> names = {"link.png"};
  folder.open(root, names);
  write(folder, "link.png", "NEW");
  EXPECT_TRUE(fs::is_symlink(root / "link.png"));
  EXPECT_EQ(read(root / "target.png"), "NEW");
}

TEST_F(PendingFolderTest, AFolderInTheWayIsRefusedWithItsName) {
  fs::create_directory(root / "x.png");
  files::PendingFolder folder;
  const std::vector<std::string> names = {"x.png"};
  folder.open(root, names);
  files::PendingFile file;
  std::string error;
  // The refusal is expected from create, for the one name in the way; open reports nothing that is
  // checked here.
  EXPECT_FALSE(folder.create(file, "x.png", error));
  EXPECT_NE(error.find((root / "x.png").string()), std::string::npos) << error;
}

}  // namespace
