// Every seed of the fuzz targets and every input they found a fault with,
// run again through the same checks in the ordinary tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_inputs.h"

namespace {

struct Target {
  const char* name;
  std::string (*run)(std::span<const std::uint8_t>);
};

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

// seeds/: the small hand-made inputs the fuzzers start from; found/: the
// inputs that once crashed, hung or broke a check, kept after the fix.
TEST_P(FuzzReplay, EveryKeptInputPassesTheTargetsChecks) {
  int inputs = 0;
  for (const char* kind : {"seeds", "found"}) {
    const std::filesystem::path folder = std::filesystem::path(KYPSNOW_FUZZ_DIR) / kind / GetParam().name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const auto bytes = read_file(entry.path());
      EXPECT_EQ(GetParam().run(bytes), "") << entry.path();
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no inputs kept for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values(Target{"data_file", fuzz::run_data_file},
                                           Target{"picture", fuzz::run_picture}, Target{"mod", fuzz::run_mod},
                                           Target{"record_options", fuzz::run_record_options}),
                         [](const ::testing::TestParamInfo<Target>& target) {
                           return std::string(target.param.name);
                         });

}  // namespace
