#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "devices/audio_sink.h"

struct sf_private_tag;

namespace hosts {

// Writes the sound card's samples as they come to a WAV file: 8-bit unsigned
// mono at the rate of the first block. A run in which the card played
// nothing leaves a valid WAV file without samples, at the demo's 10,000 Hz.
class WavWriter {
 public:
  static constexpr std::uint32_t kRateWithoutSamples = 10'000;

  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Creates (or replaces) the file; false with a reason when it cannot.
  [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error);
  // False once a write has failed.
  bool append(const emu::AudioBlock& block);
  // Completes the file's header; false when the file could not be written.
  [[nodiscard]] bool close();

  [[nodiscard]] std::uint32_t rate() const { return rate_; }

 private:
  [[nodiscard]] bool open_at(std::uint32_t rate, std::string& error);

  std::filesystem::path path_;
  sf_private_tag* file_ = nullptr;
  std::uint32_t rate_ = kRateWithoutSamples;
  std::uint64_t samples_ = 0;
  bool failed_ = false;
};

}  // namespace hosts
