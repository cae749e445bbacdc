#include "sb/transfer_chain.h"

#include "sb/dsp.h"
#include "services/platform.h"

namespace demo {

namespace {

// The handlers' code: 16 bytes apart, from this offset of the code segment.
constexpr std::uint16_t kHandlerCodeOffset = 0x0800;
constexpr std::uint16_t kHandlerCodeSpacing = 0x10;

std::uint8_t vector_number(const SoundState& sound) {
  return static_cast<std::uint8_t>(kFirstIrqVector + sound.irq);
}

std::uint8_t irq_bit(const SoundState& sound) { return static_cast<std::uint8_t>(1u << sound.irq); }

Completion first_part_handler(int buffer) {
  return buffer == 0 ? Completion::buffer1_first : Completion::buffer2_first;
}
Completion second_part_handler(int buffer) {
  return buffer == 0 ? Completion::buffer1_second : Completion::buffer2_second;
}

// The steps every completion handler runs; the CPU has disabled interrupts
// on entry and enables them again on return. `buffer` is 0 or 1.
void complete_part(SoundState& sound, int buffer, bool second_part) {
  machine::Platform& platform = *sound.platform;
  const BufferTransfer& own = sound.transfers[static_cast<std::size_t>(buffer)];
  const bool buffer_sent = second_part || own.split == 0;
  if (buffer_sent) sound.mix_state = static_cast<std::uint16_t>(kBufferFreeReport + buffer);
  dsp_acknowledge(platform, sound.port);
  if (sound.stop_requested != 0) {
    dsp_halt_dma(platform, sound.port);
    restore_interrupt(sound);
  } else if (buffer_sent) {
    const int other = 1 - buffer;
    program_transfer(sound, sound.transfers[static_cast<std::size_t>(other)].first,
                     first_part_handler(other));
  } else {
    program_transfer(sound, own.second, second_part_handler(buffer));
  }
  platform.out(kPicCommandPort, kPicEndOfInterrupt);
}

template <void (*Handler)(SoundState&)>
void handler_routine(void* context) {
  Handler(*static_cast<SoundState*>(context));
}

}  // namespace

void place_completion_handlers(SoundState& sound, const MemoryPlan& memory, machine::Platform& platform) {
  constexpr machine::Routine kRoutines[] = {
      handler_routine<buffer1_first_done>, handler_routine<buffer1_second_done>,
      handler_routine<buffer2_first_done>, handler_routine<buffer2_second_done>};
  for (std::size_t i = 0; i < sound.handler_addresses.size(); ++i) {
    sound.handler_addresses[i] = {memory.code_segment,
                                  static_cast<std::uint16_t>(kHandlerCodeOffset + kHandlerCodeSpacing * i)};
    platform.place_routine(sound.handler_addresses[i], kRoutines[i], &sound);
  }
}

void program_transfer(SoundState& sound, const TransferPart& part, Completion handler) {
  machine::Platform& platform = *sound.platform;
  const std::uint32_t count = part.length - 1;
  platform.out(kDmaSingleMaskPort, kDmaMaskChannel1);
  platform.out(kDmaFlipFlopPort, 0x00);
  platform.out(kDmaModePort, kDmaChannel1SingleRead);
  platform.out(kDmaChannel1AddressPort, static_cast<std::uint8_t>(part.address & 0xFF));
  platform.out(kDmaChannel1AddressPort, static_cast<std::uint8_t>(part.address >> 8));
  platform.out(kDmaChannel1PagePort, part.page);
  platform.out(kDmaChannel1CountPort, static_cast<std::uint8_t>(count & 0xFF));
  platform.out(kDmaChannel1CountPort, static_cast<std::uint8_t>((count >> 8) & 0xFF));
  platform.out(kDmaSingleMaskPort, kDmaUnmaskChannel1);
  install_completion_handler(sound, handler);
  dsp_start_output(platform, sound.port, part.length);
}

void start_playback(SoundState& sound) {
  program_transfer(sound, sound.transfers[0].first, Completion::buffer1_first);
  // Later installations replace one of the four handlers; this first one
  // replaced the handler that was there before playback.
  sound.saved_vector = sound.replaced_vector;
  sound.chain_installed = 1;
}

void install_completion_handler(SoundState& sound, Completion handler) {
  machine::Platform& platform = *sound.platform;
  platform.disable_interrupts();
  sound.replaced_vector = platform.read_vector(vector_number(sound));
  platform.write_vector(vector_number(sound), sound.handler_addresses[static_cast<std::size_t>(handler)]);
  platform.out(kPicMaskPort, static_cast<std::uint8_t>(platform.in(kPicMaskPort) & ~irq_bit(sound)));
  platform.enable_interrupts();
}

void restore_interrupt(SoundState& sound) {
  machine::Platform& platform = *sound.platform;
  platform.disable_interrupts();
  platform.write_vector(vector_number(sound), sound.saved_vector);
  platform.out(kPicMaskPort, static_cast<std::uint8_t>(platform.in(kPicMaskPort) | irq_bit(sound)));
  sound.chain_installed = 0;
  platform.enable_interrupts();
}

void buffer1_first_done(SoundState& sound) { complete_part(sound, 0, false); }
void buffer1_second_done(SoundState& sound) { complete_part(sound, 0, true); }
void buffer2_first_done(SoundState& sound) { complete_part(sound, 1, false); }
void buffer2_second_done(SoundState& sound) { complete_part(sound, 1, true); }

}  // namespace demo
