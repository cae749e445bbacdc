#include "headless/wav_writer.h"

#include <sndfile.h>

namespace hosts {

WavWriter::~WavWriter() { static_cast<void>(close()); }

bool WavWriter::open_at(std::uint32_t rate, std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  file_ = sf_open(path_.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    error = "cannot write " + path_.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  rate_ = rate;
  return true;
}

bool WavWriter::open(const std::filesystem::path& path, std::string& error) {
  path_ = path;
  return open_at(kRateWithoutSamples, error);
}

bool WavWriter::append(const emu::AudioBlock& block) {
  if (file_ == nullptr || failed_) return false;
  const std::uint32_t rate = emu::sample_rate(block.period);
  if (samples_ == 0 && rate != rate_) {
    // Nothing written yet: the file starts again with the card's rate.
    sf_close(file_);
    file_ = nullptr;
    std::string ignored;
    if (!open_at(rate, ignored)) {
      failed_ = true;
      return false;
    }
  }
  const auto size = static_cast<sf_count_t>(block.samples.size());
  if (sf_write_raw(file_, block.samples.data(), size) != size) failed_ = true;
  samples_ += block.samples.size();
  return !failed_;
}

bool WavWriter::close() {
  if (file_ == nullptr) return !failed_;
  if (sf_close(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace hosts
