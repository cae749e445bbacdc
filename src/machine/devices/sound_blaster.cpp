#include "devices/sound_blaster.h"

#include <algorithm>

namespace machine {

namespace {

constexpr std::uint8_t kStatusSet = 0xFF;
constexpr std::uint8_t kStatusClear = 0x7F;

constexpr std::uint8_t kSingleCycleOutput = 0x14;
constexpr std::uint8_t kSetTimeConstant = 0x40;
constexpr std::uint8_t kHaltOutput = 0xD0;
constexpr std::uint8_t kSpeakerOn = 0xD1;
constexpr std::uint8_t kSpeakerOff = 0xD3;

std::size_t arguments_of(std::uint8_t command) {
  switch (command) {
    case kSingleCycleOutput:
      return 2;
    case kSetTimeConstant:
      return 1;
    default:
      return 0;  // the commands used without bytes, and those this card ignores
  }
}

}  // namespace

SoundBlaster::SoundBlaster(DmaController& dma, InterruptController& pic) : dma_(dma), pic_(pic) {}

EmuTime SoundBlaster::period() const { return (256 - static_cast<EmuTime>(time_constant_)) * kMicrosecond; }

std::uint32_t SoundBlaster::block_samples() const {
  return static_cast<std::uint32_t>(std::clamp<EmuTime>(kBlockDuration / output_period_, 1, kMaxBlock));
}

std::uint8_t SoundBlaster::read_port(std::uint16_t port, EmuTime now) {
  switch (port % kPortSpan) {
    case kDataPort:
      if (data_waiting(now)) {
        answer_pending_ = false;
        last_data_ = kResetAnswer;
      }
      return last_data_;
    case kWritePort:
      return now < busy_until_ ? kStatusSet : kStatusClear;
    case kStatusPort:
      irq_pending_ = false;  // the read acknowledges the 8-bit DMA interrupt
      return data_waiting(now) ? kStatusSet : kStatusClear;
    default:
      return PortBus::kOpenBus;
  }
}

void SoundBlaster::write_port(std::uint16_t port, std::uint8_t value, EmuTime now) {
  switch (port % kPortSpan) {
    case kResetPort:
      write_reset(value, now);
      break;
    case kWritePort:
      if (in_reset_ || now < busy_until_) return;  // a busy DSP does not see the byte
      busy_until_ = now + timing_.write_busy;
      take_byte(value, now);
      break;
    default:
      break;
  }
}

void SoundBlaster::write_reset(std::uint8_t value, EmuTime now) {
  const bool entering = (value & 1) != 0;
  if (entering) {
    play_until(now);
    flush_block();
    in_reset_ = true;
    ever_reset_ = true;
    playing_ = false;
    speaker_on_ = false;
    irq_pending_ = false;
    answer_pending_ = false;
    arguments_needed_ = arguments_taken_ = 0;
    command_ = 0;
    return;
  }
  if (!in_reset_) return;
  in_reset_ = false;
  answer_pending_ = true;
  answer_at_ = now + timing_.reset_answer;
}

void SoundBlaster::take_byte(std::uint8_t value, EmuTime now) {
  play_until(now);
  if (arguments_taken_ < arguments_needed_) {
    arguments_[arguments_taken_++] = value;
  } else {
    command_ = value;
    arguments_needed_ = arguments_of(value);
    arguments_taken_ = 0;
  }
  if (arguments_taken_ == arguments_needed_) run_command(now);
}

void SoundBlaster::run_command(EmuTime now) {
  switch (command_) {
    case kSingleCycleOutput:
      start_output(static_cast<std::uint32_t>(arguments_[0] | (arguments_[1] << 8)) + 1, now);
      break;
    case kSetTimeConstant:
      time_constant_ = arguments_[0];  // takes effect with the next output
      break;
    case kHaltOutput:
      flush_block();
      playing_ = false;
      break;
    case kSpeakerOn:
      speaker_on_ = true;
      break;
    case kSpeakerOff:
      speaker_on_ = false;
      break;
    default:
      break;
  }
  arguments_needed_ = arguments_taken_ = 0;
}

void SoundBlaster::start_output(std::uint32_t length, EmuTime now) {
  flush_block();
  playing_ = true;
  stalled_ = false;
  output_start_ = now;
  output_period_ = period();
  length_ = length;
  played_ = 0;
}

EmuTime SoundBlaster::next_event() const {
  return playing_ ? output_start_ + static_cast<EmuTime>(length_) * output_period_ : kNever;
}

void SoundBlaster::run_event(EmuTime now) { play_until(now); }

void SoundBlaster::catch_up(EmuTime now) {
  play_until(now);
  if (static_cast<EmuTime>(block_size_) * output_period_ >= kLeastDelivery) flush_block();
}

void SoundBlaster::play_until(EmuTime now) {
  if (!playing_) return;
  const auto due = static_cast<std::uint32_t>(
      std::min<EmuTime>(length_, std::max<EmuTime>(0, now - output_start_) / output_period_));
  const std::uint32_t block = block_samples();
  for (; played_ < due; ++played_) {
    const auto value = dma_.read_for_device(kDmaChannel);
    if (!value) {
      flush_block();
      playing_ = false;
      stalled_ = true;
      return;
    }
    if (block_size_ == 0) block_start_ = output_start_ + static_cast<EmuTime>(played_) * output_period_;
    block_[block_size_++] = speaker_on_ ? *value : kSilence;
    if (block_size_ == block) flush_block();
  }
  if (played_ < length_) return;
  flush_block();
  playing_ = false;
  // The line goes up once; it stays up, and makes no new request, until the
  // interrupt is acknowledged.
  if (!irq_pending_) pic_.raise(irq_);
  irq_pending_ = true;
}

void SoundBlaster::flush_block() {
  if (block_size_ == 0) return;
  if (sink_ != nullptr) sink_->play({{block_.data(), block_size_}, block_start_, output_period_});
  block_size_ = 0;
}

}  // namespace machine
