#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "devices/emu_time.h"

namespace machine {

// A device that answers byte reads and writes on some of the 64 Ki I/O ports.
// `now` is the emulated time of the access.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t read_port(std::uint16_t port, EmuTime now) = 0;
  virtual void write_port(std::uint16_t port, std::uint8_t value, EmuTime now) = 0;
  // The bytes of a string output to one port, written `step` apart from
  // `now` on. A device may do this faster than byte by byte.
  virtual void write_port_string(std::uint16_t port, std::span<const std::uint8_t> values, EmuTime now,
                                 EmuTime step) {
    for (const std::uint8_t value : values) {
      write_port(port, value, now);
      now += step;
    }
  }
};

// The ISA I/O space. A port that no device claims reads FFh (an open bus)
// and ignores writes, as on a PC where nothing answers.
class PortBus {
 public:
  static constexpr std::uint8_t kOpenBus = 0xFF;

  PortBus();

  // Gives ports first..last to the device. A later claim of the same port
  // replaces the earlier one.
  void attach(std::uint16_t first, std::uint16_t last, PortDevice& device);
  void detach(PortDevice& device);

  [[nodiscard]] std::uint8_t read(std::uint16_t port, EmuTime now);
  void write(std::uint16_t port, std::uint8_t value, EmuTime now);
  void write_string(std::uint16_t port, std::span<const std::uint8_t> values, EmuTime now, EmuTime step);

 private:
  static constexpr std::uint8_t kNoDevice = 0;
  static constexpr std::size_t kMaxDevices = 15;

  std::array<PortDevice*, kMaxDevices + 1> devices_{};
  std::array<std::uint8_t, 0x10000> owner_{};
};

}  // namespace machine
