#pragma once

#include <vector>

#include "common/transfer_parts.h"
#include "sb/dsp.h"
#include "sb/sound_output.h"
#include "sb/transfer_chain.h"
#include "support/audio_recorder.h"
#include "support/test_machine.h"

namespace test {

// The sound output on a test machine with a card at 220h, started as
// music_start starts it but without the tune, and a log of the chain: one
// entry at every change of the interrupt vector.
class SoundChain {
 public:
  struct Entry {
    machine::EmuTime time;
    int handler;  // 0-3 for the four completion handlers, -1 for anything else
    std::uint16_t mix_state;
    std::uint32_t dma_address;  // where channel 1 was set to start
    std::uint32_t dma_length;
  };

  explicit SoundChain(const demo::MemoryPlan& plan, std::uint8_t irq = 7)
      : machine("", 1'000'000, {}, {machine::SoundCardKind::present, &recorder}), plan_(plan) {
    machine.pc.place_sound_card(kPort, irq);
    sound.port = kPort;
    sound.irq = irq;
    sound.platform = &machine.platform;
    sound.buffer_length = {1320, 1320};
    fill(plan.mix_buffer_1, 0x10);
    fill(plan.mix_buffer_2, 0x90);
  }

  void start() {
    demo::place_completion_handlers(sound, plan_, machine.platform);
    if (demo::dsp_reset(machine.platform, kPort) != 0) return;
    demo::dsp_speaker_on(machine.platform, kPort);
    demo::dsp_set_time_constant(machine.platform, kPort, 156);
    demo::compute_transfer_parts(sound, plan_);
    demo::start_playback(sound);
    last_vector_ = vector();
    started_ = machine.pc.now();
  }

  // Lets emulated time pass, noting each completion.
  void run_for(machine::EmuTime duration) {
    const machine::EmuTime until = machine.pc.now() + duration;
    while (machine.pc.now() < until) {
      machine.pc.idle_step(until);
      note_change();
    }
  }

  void note_change() {
    const machine::FarPointer now = vector();
    if (now == last_vector_) return;
    last_vector_ = now;
    const auto channel = machine.pc.dma.channel(1);
    log.push_back({machine.pc.now() - started_, handler_index(now), sound.mix_state, channel.address,
                   static_cast<std::uint32_t>(channel.count) + 1});
  }

  [[nodiscard]] machine::FarPointer vector() const {
    return machine.pc.cpu.vector(static_cast<std::uint8_t>(8 + sound.irq));
  }
  [[nodiscard]] int handler_index(machine::FarPointer address) const {
    for (std::size_t i = 0; i < sound.handler_addresses.size(); ++i) {
      if (sound.handler_addresses[i] == address) return static_cast<int>(i);
    }
    return -1;
  }
  // The bytes of a buffer as the card should play them.
  [[nodiscard]] std::vector<std::uint8_t> bytes_of(const demo::MemoryArea& buffer,
                                                   std::uint32_t length) const {
    const auto span = machine.pc.memory.span(buffer.address, length);
    return {span.begin(), span.end()};
  }

  static constexpr std::uint16_t kPort = 0x220;

  AudioRecorder recorder;
  TestMachine machine;
  demo::SoundState sound;
  std::vector<Entry> log;

 private:
  void fill(const demo::MemoryArea& buffer, std::uint8_t first) {
    for (std::uint32_t i = 0; i < buffer.size; ++i) {
      machine.pc.memory.write8(buffer.address + i, static_cast<std::uint8_t>(first + i % 61));
    }
  }

  demo::MemoryPlan plan_;
  machine::FarPointer last_vector_{};
  machine::EmuTime started_ = 0;
};

}  // namespace test
