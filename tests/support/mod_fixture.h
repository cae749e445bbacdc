#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test {

// A module's bytes written field by field, so that a test can give it any
// value, also values that no tracker would write.
struct ModFixture {
  struct Sample {
    std::uint16_t length_words = 0;
    std::uint8_t volume = 64;
    std::uint16_t loop_start_words = 0;
    std::uint16_t loop_length_words = 1;
    std::vector<std::uint8_t> data;  // written as given, whatever the length says
  };

  std::array<Sample, 31> samples{};
  std::uint8_t song_length = 1;
  std::uint8_t restart = 0x7F;
  std::array<std::uint8_t, 128> orders{};
  std::array<char, 4> tag{'M', '.', 'K', '.'};
  std::vector<std::array<std::uint8_t, 1024>> patterns;

  // One cell of a pattern, as a tracker stores it.
  static std::array<std::uint8_t, 4> cell(std::uint8_t sample, std::uint16_t period, std::uint8_t effect = 0,
                                          std::uint8_t parameter = 0) {
    return {static_cast<std::uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)),
            static_cast<std::uint8_t>(period & 0xFF),
            static_cast<std::uint8_t>(((sample & 0x0F) << 4) | effect), parameter};
  }
  void put(std::size_t pattern, std::size_t row, std::size_t channel, std::array<std::uint8_t, 4> bytes) {
    if (patterns.size() <= pattern) patterns.resize(pattern + 1);
    std::copy(bytes.begin(), bytes.end(),
              patterns[pattern].begin() + static_cast<long>(row * 16 + channel * 4));
  }

  [[nodiscard]] std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out(20, 'T');
    const auto word = [&out](std::uint16_t value) {
      out.push_back(static_cast<std::uint8_t>(value >> 8));
      out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    };
    for (const auto& sample : samples) {
      out.insert(out.end(), 22, 'S');
      word(sample.length_words);
      out.push_back(0);
      out.push_back(sample.volume);
      word(sample.loop_start_words);
      word(sample.loop_length_words);
    }
    out.push_back(song_length);
    out.push_back(restart);
    out.insert(out.end(), orders.begin(), orders.end());
    out.insert(out.end(), tag.begin(), tag.end());
    for (const auto& pattern : patterns) out.insert(out.end(), pattern.begin(), pattern.end());
    for (const auto& sample : samples) out.insert(out.end(), sample.data.begin(), sample.data.end());
    return out;
  }
};

// A data file in the temporary folder, removed again at the end of the test.
class TemporaryDataFile {
 public:
  TemporaryDataFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
      : path_(std::filesystem::temp_directory_path() / ("kypsnow-" + name + ".dat")) {
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TemporaryDataFile() { std::filesystem::remove(path_); }
  TemporaryDataFile(const TemporaryDataFile&) = delete;
  TemporaryDataFile& operator=(const TemporaryDataFile&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test
