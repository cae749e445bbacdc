#include "devices/port_bus.h"

#include <cstdio>
#include <cstdlib>

namespace machine {

PortBus::PortBus() { owner_.fill(kNoDevice); }

void PortBus::attach(std::uint16_t first, std::uint16_t last, PortDevice& device) {
  std::size_t slot = 1;
  while (slot <= kMaxDevices && devices_[slot] != nullptr && devices_[slot] != &device) {
    ++slot;
  }
  if (slot > kMaxDevices) {
    std::fputs("kypsnow: too many devices on the port bus\n", stderr);
    std::abort();
  }
  devices_[slot] = &device;
  for (std::uint32_t port = first; port <= last; ++port) {
    owner_[port] = static_cast<std::uint8_t>(slot);
  }
}

void PortBus::detach(PortDevice& device) {
  for (std::size_t slot = 1; slot <= kMaxDevices; ++slot) {
    if (devices_[slot] != &device) continue;
    devices_[slot] = nullptr;
    for (auto& owner : owner_) {
      if (owner == slot) owner = kNoDevice;
    }
  }
}

std::uint8_t PortBus::read(std::uint16_t port, EmuTime now) {
  PortDevice* device = devices_[owner_[port]];
  return device != nullptr ? device->read_port(port, now) : kOpenBus;
}

void PortBus::write(std::uint16_t port, std::uint8_t value, EmuTime now) {
  PortDevice* device = devices_[owner_[port]];
  if (device != nullptr) device->write_port(port, value, now);
}

void PortBus::write_string(std::uint16_t port, std::span<const std::uint8_t> values, EmuTime now,
                           EmuTime step) {
  PortDevice* device = devices_[owner_[port]];
  if (device != nullptr) device->write_port_string(port, values, now, step);
}

}  // namespace machine
