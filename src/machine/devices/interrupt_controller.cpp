#include "devices/interrupt_controller.h"

namespace machine {

namespace {

constexpr std::uint8_t bit(int irq) { return static_cast<std::uint8_t>(1u << irq); }

}  // namespace

void InterruptController::raise(int irq) { requested_ |= bit(irq & 7); }

std::optional<int> InterruptController::deliverable() const {
  const std::uint8_t waiting = requested_ & static_cast<std::uint8_t>(~mask_);
  for (int irq = 0; irq < 8; ++irq) {
    // A line in service blocks itself and every line of lower priority.
    if ((in_service_ & bit(irq)) != 0) return std::nullopt;
    if ((waiting & bit(irq)) != 0) return irq;
  }
  return std::nullopt;
}

std::uint8_t InterruptController::acknowledge(int irq) {
  requested_ &= static_cast<std::uint8_t>(~bit(irq));
  in_service_ |= bit(irq);
  return static_cast<std::uint8_t>(kVectorBase + irq);
}

std::uint8_t InterruptController::read_port(std::uint16_t port, EmuTime /*now*/) {
  if (port == kMaskPort) return mask_;
  return read_in_service_ ? in_service_ : requested_;
}

void InterruptController::write_port(std::uint16_t port, std::uint8_t value, EmuTime /*now*/) {
  if (port == kMaskPort) {
    mask_ = value;
    return;
  }
  const bool is_ocw3 = (value & 0x18) == 0x08;
  const bool is_ocw2 = (value & 0x18) == 0x00;
  if (is_ocw3 && (value & 0x02) != 0) {
    read_in_service_ = (value & 0x01) != 0;
  } else if (is_ocw2) {
    end_of_interrupt(value);
  }
  // An ICW1 (bit 4 set) would start a new initialisation; the BIOS has done
  // that already and the demo never repeats it, so it is ignored.
}

void InterruptController::end_of_interrupt(std::uint8_t command) {
  const std::uint8_t kind = command & 0xE0;
  if (kind == 0x20) {  // non-specific: the highest-priority line in service
    for (int irq = 0; irq < 8; ++irq) {
      if ((in_service_ & bit(irq)) != 0) {
        in_service_ &= static_cast<std::uint8_t>(~bit(irq));
        return;
      }
    }
  } else if (kind == 0x60) {  // specific: the line named in the low bits
    in_service_ &= static_cast<std::uint8_t>(~bit(command & 7));
  }
}

}  // namespace machine
