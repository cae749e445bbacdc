#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "devices/audio_sink.h"
#include "output/pending_file.h"

struct sf_private_tag;

namespace hosts {

// Writes the sound card's samples as they come to a WAV file: 8-bit unsigned
// mono at the rate of the first block. A run in which the card played
// nothing leaves a valid WAV file without samples, at the demo's 10,000 Hz.
// The file appears under its name only when finish() succeeds.
class WavWriter {
 public:
  static constexpr std::uint32_t kRateWithoutSamples = 10'000;

  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file; false with a reason when it cannot.
  [[nodiscard]] bool open(const std::filesystem::path& path, std::string& error);
  // False once a write has failed.
  bool append(const machine::AudioBlock& block);
  // Completes the file's header and gives the file its name; false with the
  // reason when the file could not be written.
  [[nodiscard]] bool finish(std::string& error);
  // The same, the name given later with the rest of `batch`.
  [[nodiscard]] bool finish_into(files::CommitBatch& batch, std::string& error);
  // Leaves no file.
  void abandon();

  [[nodiscard]] bool is_open() const { return file_ != nullptr; }
  [[nodiscard]] std::uint32_t rate() const { return rate_; }

 private:
  [[nodiscard]] bool open_at(std::uint32_t rate, std::string& error);
  void note_failure(int error_number);

  std::filesystem::path path_;
  files::PendingFile pending_;
  sf_private_tag* file_ = nullptr;
  std::uint32_t rate_ = kRateWithoutSamples;
  std::uint64_t samples_ = 0;
  bool failed_ = false;
  std::string failure_;
};

}  // namespace hosts
