#pragma once

#include <cstdint>

#include "services/platform.h"

namespace demo {

// The Sound Blaster's DSP, driven through its ports at `base` (220h or 240h):
// base + 06h reset, 0Ah data, 0Ch write status and command, 0Eh read status.
inline constexpr std::uint16_t kDspResetPort = 0x06;
inline constexpr std::uint16_t kDspDataPort = 0x0A;
inline constexpr std::uint16_t kDspWritePort = 0x0C;
inline constexpr std::uint16_t kDspStatusPort = 0x0E;
inline constexpr std::uint8_t kDspBusyBit = 0x80;
inline constexpr std::uint8_t kDspDataWaitingBit = 0x80;
inline constexpr std::uint8_t kDspResetAnswer = 0xAA;

// How long each wait of the DSP lasts at most, in port reads.
inline constexpr int kResetDelayReads = 100;
inline constexpr int kResetStatusReads = 119;
inline constexpr int kResetAnswerReads = 9'999;
inline constexpr int kWriteBusyReads = 65'536;

inline constexpr std::uint8_t kDspSingleCycleOutput = 0x14;
inline constexpr std::uint8_t kDspSetTimeConstant = 0x40;
inline constexpr std::uint8_t kDspHaltDma = 0xD0;
inline constexpr std::uint8_t kDspSpeakerOn = 0xD1;
inline constexpr std::uint8_t kDspSpeakerOff = 0xD3;

// Waits until the DSP can take a byte, then writes it to base + 0Ch.
void dsp_write(machine::Platform& platform, std::uint16_t base, std::uint8_t value);
// Resets the DSP and waits for its answer: 0 when it answered, 1 when not.
std::uint8_t dsp_reset(machine::Platform& platform, std::uint16_t base);
void dsp_speaker_on(machine::Platform& platform, std::uint16_t base);
void dsp_speaker_off(machine::Platform& platform, std::uint16_t base);
void dsp_halt_dma(machine::Platform& platform, std::uint16_t base);
// The output rate becomes 1,000,000 / (256 - tc) samples a second.
void dsp_set_time_constant(machine::Platform& platform, std::uint16_t base, std::uint8_t tc);
// Starts an 8-bit single-cycle output of `length` bytes (1 to 65,536) that
// the DMA controller has been programmed for.
void dsp_start_output(machine::Platform& platform, std::uint16_t base, std::uint32_t length);
// Acknowledges the DSP's interrupt.
void dsp_acknowledge(machine::Platform& platform, std::uint16_t base);

}  // namespace demo
