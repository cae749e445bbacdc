#include "sb/dsp.h"

namespace demo {

// The DSP's write status normally clears within microseconds. A card that
// stays busy for 65,536 reads (65 ms) has stopped working: the byte is given
// up rather than the whole program hanging in this loop.
void dsp_write(machine::Platform& platform, std::uint16_t base, std::uint8_t value) {
  const auto port = static_cast<std::uint16_t>(base + kDspWritePort);
  for (int reads = 0; (platform.in(port)&kDspBusyBit) != 0; ++reads) {
    if (reads + 1 == kWriteBusyReads) return;
  }
  platform.out(port, value);
}

std::uint8_t dsp_reset(machine::Platform& platform, std::uint16_t base) {
  const auto reset = static_cast<std::uint16_t>(base + kDspResetPort);
  platform.out(reset, 1);
  platform.memory_read_delay(kResetDelayReads);
  platform.out(reset, 0);

  const auto status = static_cast<std::uint16_t>(base + kDspStatusPort);
  int reads = 0;
  while ((platform.in(status)&kDspDataWaitingBit) == 0) {
    if (++reads == kResetStatusReads) return 1;
  }
  // The data port is read again and again without a look at the status.
  const auto data = static_cast<std::uint16_t>(base + kDspDataPort);
  reads = 0;
  while (platform.in(data) != kDspResetAnswer) {
    if (++reads == kResetAnswerReads) return 1;
  }
  return 0;
}

void dsp_speaker_on(machine::Platform& platform, std::uint16_t base) {
  dsp_write(platform, base, kDspSpeakerOn);
}

void dsp_speaker_off(machine::Platform& platform, std::uint16_t base) {
  dsp_write(platform, base, kDspSpeakerOff);
}

void dsp_halt_dma(machine::Platform& platform, std::uint16_t base) { dsp_write(platform, base, kDspHaltDma); }

void dsp_set_time_constant(machine::Platform& platform, std::uint16_t base, std::uint8_t tc) {
  dsp_write(platform, base, kDspSetTimeConstant);
  dsp_write(platform, base, tc);
}

void dsp_start_output(machine::Platform& platform, std::uint16_t base, std::uint32_t length) {
  const std::uint32_t count = length - 1;
  dsp_write(platform, base, kDspSingleCycleOutput);
  dsp_write(platform, base, static_cast<std::uint8_t>(count & 0xFF));
  dsp_write(platform, base, static_cast<std::uint8_t>((count >> 8) & 0xFF));
}

void dsp_acknowledge(machine::Platform& platform, std::uint16_t base) {
  static_cast<void>(platform.in(static_cast<std::uint16_t>(base + kDspStatusPort)));
}

}  // namespace demo
