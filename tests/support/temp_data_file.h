#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/dos_files.h"

namespace test {

// A data file of the given bytes in the temporary folder, for one test.
class TempDataFile {
 public:
  explicit TempDataFile(const std::vector<std::uint8_t>& bytes)
      : path_(std::filesystem::temp_directory_path() /
              ("kypsnow-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat")) {
    std::ofstream file(path_, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempDataFile() { std::filesystem::remove(path_); }
  TempDataFile(const TempDataFile&) = delete;
  TempDataFile& operator=(const TempDataFile&) = delete;

  [[nodiscard]] machine::FileLookup lookup() const {
    machine::FileLookup files;
    files.data_file_override = path_;
    return files;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace test
