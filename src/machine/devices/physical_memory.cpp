#include "devices/physical_memory.h"

#include <cstdio>
#include <cstdlib>

namespace machine {

namespace {

void check_range(std::uint32_t address, std::uint32_t size) {
  if (address > PhysicalMemory::kSize || size > PhysicalMemory::kSize - address) {
    std::fprintf(stderr, "kypsnow: memory access %05X+%X outside the 1 MiB image\n", address, size);
    std::abort();
  }
}

}  // namespace

PhysicalMemory::PhysicalMemory() : bytes_(kSize, 0) {}

std::span<std::uint8_t> PhysicalMemory::span(std::uint32_t address, std::uint32_t size) {
  check_range(address, size);
  return {bytes_.data() + address, size};
}

std::span<const std::uint8_t> PhysicalMemory::span(std::uint32_t address, std::uint32_t size) const {
  check_range(address, size);
  return {bytes_.data() + address, size};
}

std::uint8_t PhysicalMemory::read8(std::uint32_t address) const {
  check_range(address, 1);
  return bytes_[address];
}

void PhysicalMemory::write8(std::uint32_t address, std::uint8_t value) {
  check_range(address, 1);
  bytes_[address] = value;
}

std::uint16_t PhysicalMemory::read16(std::uint32_t address) const {
  check_range(address, 2);
  return static_cast<std::uint16_t>(bytes_[address] | (bytes_[address + 1] << 8));
}

void PhysicalMemory::write16(std::uint32_t address, std::uint16_t value) {
  check_range(address, 2);
  bytes_[address] = static_cast<std::uint8_t>(value);
  bytes_[address + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace machine
