#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "devices/physical_memory.h"
#include "devices/port_bus.h"

namespace machine {

// The first 8237 DMA controller: channels 0-3, byte transfers, with the page
// registers at 81h-83h and 87h that give bits 19-16 of each channel's
// address. Only the behaviour that a sound card's single transfers need is
// here: the mask, the byte flip-flop, the mode, the address and count
// registers, terminal count, and the status register. A channel's address
// runs within its 64 KiB page: it wraps round to the page's start rather than
// carry into the page register, which is why a transfer may not cross a
// 64 KiB boundary.
class DmaController : public PortDevice {
 public:
  static constexpr std::uint16_t kFirstPort = 0x00;
  static constexpr std::uint16_t kLastPort = 0x0F;
  static constexpr std::uint16_t kStatusPort = 0x08;
  static constexpr std::uint16_t kSingleMaskPort = 0x0A;
  static constexpr std::uint16_t kModePort = 0x0B;
  static constexpr std::uint16_t kFlipFlopPort = 0x0C;
  static constexpr std::uint16_t kMasterClearPort = 0x0D;
  static constexpr std::uint16_t kClearMasksPort = 0x0E;
  static constexpr std::uint16_t kAllMasksPort = 0x0F;
  static constexpr std::uint16_t kFirstPagePort = 0x81;
  static constexpr std::uint16_t kLastPagePort = 0x87;
  static constexpr int kChannels = 4;

  // Mode register: bits 3-2 are the transfer type, bit 4 auto-initialisation,
  // bit 5 address decrement.
  static constexpr std::uint8_t kTransferTypeBits = 0x0C;
  static constexpr std::uint8_t kReadTransfer = 0x08;  // memory to device
  static constexpr std::uint8_t kAutoInitBit = 0x10;
  static constexpr std::uint8_t kDecrementBit = 0x20;

  explicit DmaController(PhysicalMemory& memory);

  // A device on `channel` takes its next byte of a read transfer (memory to
  // device). Nothing when the channel is masked or not set for a read
  // transfer. The byte that reaches terminal count sets the channel's status
  // bit and, without auto-initialisation, masks the channel.
  std::optional<std::uint8_t> read_for_device(int channel);

  // What a channel is set to, as a test or a device sees it.
  struct ChannelView {
    bool masked = true;
    std::uint8_t mode = 0;
    std::uint32_t address = 0;  // 20-bit: page and current address
    std::uint16_t count = 0;    // current count: bytes left - 1
  };
  [[nodiscard]] ChannelView channel(int channel) const;

  std::uint8_t read_port(std::uint16_t port, EmuTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, EmuTime now) override;

 private:
  struct Channel {
    std::uint16_t base_address = 0;
    std::uint16_t base_count = 0;
    std::uint16_t address = 0;
    std::uint16_t count = 0;
    std::uint8_t mode = 0;
    std::uint8_t page = 0;
    bool masked = true;
  };

  [[nodiscard]] static int page_channel(std::uint16_t port);
  void write_register_byte(std::uint16_t& base, std::uint16_t& current, std::uint8_t value);
  [[nodiscard]] std::uint8_t read_register_byte(std::uint16_t value);
  void master_clear();

  PhysicalMemory& memory_;
  std::array<Channel, kChannels> channels_{};
  bool high_byte_next_ = false;  // the byte flip-flop
  std::uint8_t terminal_counts_ = 0;
};

}  // namespace machine
