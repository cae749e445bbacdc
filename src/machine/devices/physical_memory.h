#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace machine {

// A real-mode address, segment:offset, as stored in the interrupt vector
// table (offset in the low word, segment in the high word).
struct FarPointer {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;

  [[nodiscard]] constexpr std::uint32_t physical() const {
    return (static_cast<std::uint32_t>(segment) << 4) + offset;
  }
  friend constexpr bool operator==(FarPointer, FarPointer) = default;
};

// The 1 MiB of real-mode physical memory. Every address is 20 bits; an
// access that would leave the image is a fault of the caller and aborts.
class PhysicalMemory {
 public:
  static constexpr std::uint32_t kSize = 1u << 20;

  PhysicalMemory();

  [[nodiscard]] std::span<std::uint8_t> span(std::uint32_t address, std::uint32_t size);
  [[nodiscard]] std::span<const std::uint8_t> span(std::uint32_t address, std::uint32_t size) const;

  [[nodiscard]] std::uint8_t read8(std::uint32_t address) const;
  void write8(std::uint32_t address, std::uint8_t value);
  [[nodiscard]] std::uint16_t read16(std::uint32_t address) const;
  void write16(std::uint32_t address, std::uint16_t value);

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace machine
