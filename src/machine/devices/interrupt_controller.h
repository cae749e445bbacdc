#pragma once

#include <cstdint>
#include <optional>

#include "devices/port_bus.h"

namespace machine {

// The master 8259 programmable interrupt controller as the BIOS leaves it:
// IRQ 0-7 on vectors 08h-0Fh, edge triggered, fully nested priority (IRQ 0
// highest). Port 21h is the interrupt mask; port 20h takes end-of-interrupt
// commands and, after an OCW3, reads back the request or in-service register.
class InterruptController : public PortDevice {
 public:
  static constexpr std::uint16_t kCommandPort = 0x20;
  static constexpr std::uint16_t kMaskPort = 0x21;
  static constexpr std::uint8_t kVectorBase = 0x08;
  static constexpr std::uint8_t kNonSpecificEoi = 0x20;
  // Timer, keyboard and cascade enabled, floppy enabled, the rest masked.
  static constexpr std::uint8_t kBiosMask = 0xB8;

  // A device pulls its line: the request is held until the CPU takes it.
  void raise(int irq);

  // The line that the CPU would be interrupted by now, if its flag allowed:
  // requested, not masked, and of higher priority than every line in service.
  [[nodiscard]] std::optional<int> deliverable() const;

  // The CPU takes the request of `irq`: it moves from requested to in service,
  // and the vector to run is returned.
  std::uint8_t acknowledge(int irq);

  [[nodiscard]] std::uint8_t mask() const { return mask_; }
  [[nodiscard]] std::uint8_t requested() const { return requested_; }
  [[nodiscard]] std::uint8_t in_service() const { return in_service_; }

  std::uint8_t read_port(std::uint16_t port, EmuTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, EmuTime now) override;

 private:
  void end_of_interrupt(std::uint8_t command);

  std::uint8_t mask_ = kBiosMask;
  std::uint8_t requested_ = 0;
  std::uint8_t in_service_ = 0;
  bool read_in_service_ = false;
};

}  // namespace machine
