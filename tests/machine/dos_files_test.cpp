#include "services/dos_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using machine::DosFiles;
using machine::FileLookup;

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("kypsnow-dos-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "first");
    fs::create_directories(root / "second");
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string read_all(DosFiles& files, std::uint16_t handle) {
    std::vector<std::uint8_t> buffer(64);
    const auto count = files.read(handle, buffer);
    return {buffer.begin(), buffer.begin() + count};
  }

  fs::path root;
};

TEST_F(DosFilesTest, DataFileIsFoundInTheFirstFolderThatHoldsIt) {
  write(root / "second" / "kypsnow.dat", "from the executable's folder");
  DosFiles files(FileLookup{{}, {root / "first", root / "second"}});
  const auto handle = files.open(DosFiles::kDataFileName);
  ASSERT_TRUE(handle);
  EXPECT_EQ(read_all(files, *handle), "from the executable's folder");

  write(root / "first" / "KYPSNOW.DAT", "from the current folder");
  const auto again = files.open(DosFiles::kDataFileName);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *handle);
  EXPECT_EQ(read_all(files, *again), "from the current folder");
}

TEST_F(DosFilesTest, NamedDataFileReplacesTheSearch) {
  write(root / "first" / "kypsnow.dat", "searched");
  write(root / "custom.bin", "named");
  DosFiles files(FileLookup{root / "custom.bin", {root / "first"}});
  const auto handle = files.open(DosFiles::kDataFileName);
  ASSERT_TRUE(handle);
  EXPECT_EQ(read_all(files, *handle), "named");
  DosFiles missing(FileLookup{root / "nothing.bin", {root / "first"}});
  EXPECT_FALSE(missing.open(DosFiles::kDataFileName));
}

TEST_F(DosFilesTest, OpenFailsForMissingFilesFoldersAndNamesWithPaths) {
  fs::create_directories(root / "first" / "kypsnow.dat");  // a folder of that name is no file
  write(root / "second" / "secret", "x");
  DosFiles files(FileLookup{{}, {root / "first"}});
  EXPECT_FALSE(files.open(DosFiles::kDataFileName));
  EXPECT_FALSE(files.open("../second/secret"));
  EXPECT_FALSE(files.open(""));
  EXPECT_EQ(files.open_count(), 0);
}

TEST_F(DosFilesTest, AMissingDataFileIsReportedWithWhereItWasLookedFor) {
  DosFiles files(FileLookup{{}, {root / "first", root / "second"}});
  EXPECT_FALSE(files.open("other.dat"));
  EXPECT_FALSE(files.missing_data_file()) << "only the data file is reported";
  EXPECT_FALSE(files.open(DosFiles::kDataFileName));
  EXPECT_EQ(files.missing_data_file(),
            "kypsnow.dat not found in " + (root / "first").string() + ", " + (root / "second").string());
  DosFiles named(FileLookup{root / "nothing.bin", {}});
  EXPECT_FALSE(named.open("KYPSNOW.DAT"));
  EXPECT_EQ(named.missing_data_file(),
            "cannot open the data file " + (root / "nothing.bin").string() + ": No such file or directory");
}

TEST_F(DosFilesTest, ADataFileNameThatIsNoFileIsToldInTheSearchsMessage) {
  std::filesystem::create_directories(root / "second" / "kypsnow.dat");
  DosFiles files(FileLookup{{}, {root / "first", root / "second"}});
  EXPECT_FALSE(files.open(DosFiles::kDataFileName));
  EXPECT_EQ(files.missing_data_file(),
            "kypsnow.dat not found in " + (root / "first").string() + ", " + (root / "second").string() +
                "; " + (root / "second" / "kypsnow.dat").string() + " is there: not a regular file");
}

TEST_F(DosFilesTest, ANamedDataFileThatIsNoFileIsReportedAsSuch) {
  // A folder is there, but it is not a file to read.
  DosFiles named(FileLookup{root / "first", {}});
  EXPECT_FALSE(named.open(DosFiles::kDataFileName));
  EXPECT_EQ(named.missing_data_file(),
            "cannot open the data file " + (root / "first").string() + ": not a regular file");
}

TEST_F(DosFilesTest, SeekReadAndCloseWorkOnHandlesAndIgnoreBadOnes) {
  write(root / "first" / "kypsnow.dat", "0123456789");
  DosFiles files(FileLookup{{}, {root / "first"}});
  const auto handle = *files.open(DosFiles::kDataFileName);
  files.seek(handle, 7);
  EXPECT_EQ(read_all(files, handle), "789");
  files.seek(handle, 100);
  EXPECT_EQ(read_all(files, handle), "");
  files.close(handle);
  EXPECT_EQ(files.open_count(), 0);
  EXPECT_EQ(read_all(files, handle), "");
  files.seek(3, 0);
  files.close(99);
}

TEST_F(DosFilesTest, FifteenFilesCanBeOpenAtOnce) {
  write(root / "first" / "kypsnow.dat", "x");
  DosFiles files(FileLookup{{}, {root / "first"}});
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(files.open(DosFiles::kDataFileName)) << i;
  EXPECT_FALSE(files.open(DosFiles::kDataFileName));
}

}  // namespace
