#pragma once

#include <array>
#include <cstdint>

#include "common/memory_plan.h"
#include "services/platform.h"

namespace machine {
class Platform;
}

namespace demo {

// One DMA transfer: a 64 KiB page of the 20-bit address and a length in bytes.
struct TransferPart {
  std::uint8_t page = 0;      // bits 19-16 of the physical address
  std::uint16_t address = 0;  // bits 15-0
  std::uint32_t length = 0;   // 1 to 65,536 bytes
};

// How one MixBuffer is sent: in one part, or in two when it crosses a 64 KiB
// boundary of physical memory.
struct BufferTransfer {
  std::uint8_t split = 0;
  TransferPart first;
  TransferPart second;
};

// What `SoundState::mix_state` says. A completion handler reports a buffer
// sent completely as kBufferFreeReport + 0 (MixBuffer 1) or + 1 (MixBuffer 2);
// the mixer, once it has filled that buffer again, adds kReportTakenStep,
// which leaves 5 or 6 until the next report.
inline constexpr std::uint16_t kNoReportYet = 0;
inline constexpr std::uint16_t kBufferFreeReport = 3;
inline constexpr std::uint16_t kReportTakenStep = 2;

// The Sound Blaster output's state, shared with the mixer through
// `mix_state` and `buffer_length`.
struct SoundState {
  // kNoReportYet until the first report; then as the values above say.
  std::uint16_t mix_state = kNoReportYet;
  // Per buffer, the bytes of its row: the length of its transfer.
  std::array<std::uint16_t, 2> buffer_length{};
  std::array<BufferTransfer, 2> transfers{};
  std::uint8_t stop_requested = 0;
  machine::FarPointer saved_vector{};

  // The card's base port and IRQ, from the setup answers.
  std::uint16_t port = 0;
  std::uint8_t irq = 0;
  // What the last installation of a completion handler found in the vector.
  machine::FarPointer replaced_vector{};
  // 1 while a completion handler is in the interrupt vector.
  std::uint8_t chain_installed = 0;
  // Where the four completion handlers lie in the program's code.
  std::array<machine::FarPointer, 4> handler_addresses{};
  // The machine, as the handlers reach it; set by music_start.
  machine::Platform* platform = nullptr;
};

}  // namespace demo
