#include "headless/wav_writer.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>

namespace hosts {

WavWriter::~WavWriter() { abandon(); }

bool WavWriter::open_at(std::uint32_t rate, std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  file_ = sf_open(pending_.temporary().c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) {
    error = "cannot write " + path_.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  rate_ = rate;
  return true;
}

bool WavWriter::open(const std::filesystem::path& path, std::string& error) {
  path_ = path;
  return pending_.create(path, error) && open_at(kRateWithoutSamples, error);
}

// Keeps the first failure's reason: the system's, where it gave one.
void WavWriter::note_failure(int error_number) {
  if (failed_) return;
  failed_ = true;
  failure_ = "cannot write " + path_.string() + ": " +
             (error_number != 0 ? std::strerror(error_number) : sf_strerror(file_));
}

bool WavWriter::append(const machine::AudioBlock& block) {
  if (file_ == nullptr || failed_) return false;
  const std::uint32_t rate = machine::sample_rate(block.period);
  if (samples_ == 0 && rate != rate_) {
    // Nothing written yet: the file starts again with the card's rate.
    sf_close(file_);
    file_ = nullptr;
    if (!open_at(rate, failure_)) {
      failed_ = true;
      return false;
    }
  }
  const auto size = static_cast<sf_count_t>(block.samples.size());
  errno = 0;
  if (sf_write_raw(file_, block.samples.data(), size) != size) note_failure(errno);
  samples_ += block.samples.size();
  return !failed_;
}

bool WavWriter::finish(std::string& error) {
  files::CommitBatch batch;
  return finish_into(batch, error) && batch.commit(error);
}

bool WavWriter::finish_into(files::CommitBatch& batch, std::string& error) {
  if (file_ != nullptr) {
    errno = 0;
    // libsndfile writes the header's sizes as it closes.
    if (sf_close(file_) != 0) note_failure(errno);
    file_ = nullptr;
  }
  if (failed_) {
    error = failure_;
    pending_.discard();
    return false;
  }
  batch.add(std::move(pending_));
  return true;
}

void WavWriter::abandon() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  pending_.discard();
}

}  // namespace hosts
