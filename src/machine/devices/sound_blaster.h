#pragma once

#include <array>
#include <cstdint>

#include "devices/audio_sink.h"
#include "devices/dma_controller.h"
#include "devices/interrupt_controller.h"
#include "devices/port_bus.h"
#include "devices/scheduled_device.h"

namespace machine {

// What sits behind the sound card's ports.
enum class SoundCardKind {
  present,  // a Sound Blaster that answers at once
  slow,     // one that answers its reset late and stays busy after each byte
  absent,   // nothing: every port reads FFh
  zeros,    // something that reads 0 on every port
};

// How long a sound card takes: from the end of a reset to its answer, and
// after each byte written before it takes the next.
struct SoundCardTiming {
  EmuTime reset_answer = 0;
  EmuTime write_busy = 0;
};

// A Sound Blaster's digital sound processor (DSP) with 8-bit single-cycle DMA
// output on DMA channel 1. Ports, relative to the base port: 06h reset
// (write 1, then 0); 0Ah data (AAh after a reset); 0Ch write status (bit 7
// set while busy) and command/data bytes; 0Eh read status (bit 7 set while
// data waits), whose read also acknowledges the card's interrupt. Commands:
// 14h (single-cycle output of length - 1 + 1 bytes, low byte first), 40h
// (time constant: 1,000,000 / (256 - tc) samples a second), D0h (halt
// output), D1h and D3h (speaker on and off).
//
// Each byte of an output is taken from the DMA channel as it is played, one
// every (256 - tc) us from the moment the command's last byte arrived; when
// the last one has been played the card raises its IRQ, once until it is
// acknowledged. The card's only event is that end: the bytes played before
// it are fetched and handed on at the machine's service points (at least
// once a retrace), in blocks of at most 20 ms, so that playing wakes an idle
// machine no more often than it wakes anyway. A byte that the DMA channel does not give stalls the output
// for good: no more bytes and no interrupt, as a DSP waiting for a DMA
// acknowledge that never comes. Played samples go to the AudioSink; those
// played while the speaker is off go as silence (80h).
class SoundBlaster final : public PortDevice, public ScheduledDevice {
 public:
  static constexpr std::uint16_t kResetPort = 0x06;
  static constexpr std::uint16_t kDataPort = 0x0A;
  static constexpr std::uint16_t kWritePort = 0x0C;
  static constexpr std::uint16_t kStatusPort = 0x0E;
  static constexpr std::uint16_t kPortSpan = 0x10;
  static constexpr std::uint8_t kResetAnswer = 0xAA;
  static constexpr int kDmaChannel = 1;
  static constexpr std::uint8_t kSilence = 0x80;

  using Timing = SoundCardTiming;
  static constexpr Timing kPromptTiming{20 * kMicrosecond, 0};
  static constexpr Timing kSlowTiming{100 * kMicrosecond, 30 * kMicrosecond};

  SoundBlaster(DmaController& dma, InterruptController& pic);

  void set_irq(int irq) { irq_ = irq; }
  void set_timing(Timing timing) { timing_ = timing; }
  void set_sink(AudioSink* sink) { sink_ = sink; }

  [[nodiscard]] bool speaker_on() const { return speaker_on_; }
  // Whether a program has reset the DSP since the machine started, as one
  // that plays sound does first.
  [[nodiscard]] bool ever_reset() const { return ever_reset_; }
  [[nodiscard]] std::uint8_t time_constant() const { return time_constant_; }
  [[nodiscard]] bool playing() const { return playing_; }
  [[nodiscard]] bool stalled() const { return stalled_; }
  // Bytes of the present or last output.
  [[nodiscard]] std::uint32_t output_length() const { return length_; }

  std::uint8_t read_port(std::uint16_t port, EmuTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, EmuTime now) override;
  [[nodiscard]] EmuTime next_event() const override;
  void run_event(EmuTime now) override;
  void catch_up(EmuTime now) override;

 private:
  static constexpr std::size_t kMaxBlock = 512;
  static constexpr EmuTime kBlockDuration = 20 * kMillisecond;
  // A part block is handed on at a service point once it holds this much,
  // rather than in slivers at every port access.
  static constexpr EmuTime kLeastDelivery = 2'500 * kMicrosecond;

  void write_reset(std::uint8_t value, EmuTime now);
  void take_byte(std::uint8_t value, EmuTime now);
  void run_command(EmuTime now);
  void start_output(std::uint32_t length, EmuTime now);
  // Plays every byte whose time has passed by `now`.
  void play_until(EmuTime now);
  void flush_block();
  [[nodiscard]] EmuTime period() const;
  [[nodiscard]] std::uint32_t block_samples() const;
  [[nodiscard]] bool data_waiting(EmuTime now) const { return answer_pending_ && now >= answer_at_; }

  DmaController& dma_;
  InterruptController& pic_;
  AudioSink* sink_ = nullptr;
  Timing timing_ = kPromptTiming;
  int irq_ = 7;

  bool in_reset_ = false;
  bool ever_reset_ = false;
  bool answer_pending_ = false;
  EmuTime answer_at_ = 0;
  std::uint8_t last_data_ = 0;
  EmuTime busy_until_ = 0;

  std::uint8_t command_ = 0;
  std::array<std::uint8_t, 2> arguments_{};
  std::size_t arguments_needed_ = 0;
  std::size_t arguments_taken_ = 0;

  std::uint8_t time_constant_ = 0;
  bool speaker_on_ = false;
  bool irq_pending_ = false;

  bool playing_ = false;
  bool stalled_ = false;
  EmuTime output_start_ = 0;
  EmuTime output_period_ = 0;
  std::uint32_t length_ = 0;
  std::uint32_t played_ = 0;

  std::array<std::uint8_t, kMaxBlock> block_{};
  std::size_t block_size_ = 0;
  EmuTime block_start_ = 0;
};

// A device that reads 0 on every port and ignores writes.
class ZeroPorts final : public PortDevice {
 public:
  std::uint8_t read_port(std::uint16_t /*port*/, EmuTime /*now*/) override { return 0; }
  void write_port(std::uint16_t /*port*/, std::uint8_t /*value*/, EmuTime /*now*/) override {}
};

}  // namespace machine
