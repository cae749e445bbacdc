#pragma once

#include <cstdint>

#include "common/memory_plan.h"
#include "common/sound_state.h"

namespace demo {

// The four completion handlers, one for each buffer and part.
enum class Completion : std::uint8_t { buffer1_first, buffer1_second, buffer2_first, buffer2_second };

inline constexpr std::uint16_t kDmaSingleMaskPort = 0x0A;
inline constexpr std::uint16_t kDmaFlipFlopPort = 0x0C;
inline constexpr std::uint16_t kDmaModePort = 0x0B;
inline constexpr std::uint16_t kDmaChannel1AddressPort = 0x02;
inline constexpr std::uint16_t kDmaChannel1CountPort = 0x03;
inline constexpr std::uint16_t kDmaChannel1PagePort = 0x83;
inline constexpr std::uint8_t kDmaMaskChannel1 = 0x05;
inline constexpr std::uint8_t kDmaUnmaskChannel1 = 0x01;
// Channel 1, read transfer (memory to card), no auto-initialisation,
// address increment, single mode.
inline constexpr std::uint8_t kDmaChannel1SingleRead = 0x49;
inline constexpr std::uint16_t kPicCommandPort = 0x20;
inline constexpr std::uint16_t kPicMaskPort = 0x21;
inline constexpr std::uint8_t kPicEndOfInterrupt = 0x20;
inline constexpr std::uint8_t kFirstIrqVector = 0x08;

// Puts the handlers' code at its addresses in the program's code segment.
void place_completion_handlers(SoundState& sound, const MemoryPlan& memory, machine::Platform& platform);

// Programs DMA channel 1 for `part`, puts `handler` in the vector and starts
// the card's output of the part.
void program_transfer(SoundState& sound, const TransferPart& part, Completion handler);
// Sends MixBuffer 1's first part, keeping the vector that was there before.
void start_playback(SoundState& sound);
void install_completion_handler(SoundState& sound, Completion handler);
void restore_interrupt(SoundState& sound);

void buffer1_first_done(SoundState& sound);
void buffer1_second_done(SoundState& sound);
void buffer2_first_done(SoundState& sound);
void buffer2_second_done(SoundState& sound);

}  // namespace demo
