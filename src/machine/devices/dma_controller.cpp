#include "devices/dma_controller.h"

namespace machine {

namespace {

constexpr std::uint8_t kChannelBits = 0x03;
constexpr std::uint8_t kMaskSetBit = 0x04;
constexpr std::uint8_t kPageBits = 0x0F;  // a 20-bit bus takes four bits of the page

}  // namespace

DmaController::DmaController(PhysicalMemory& memory) : memory_(memory) {}

int DmaController::page_channel(std::uint16_t port) {
  switch (port) {
    case 0x87:
      return 0;
    case 0x83:
      return 1;
    case 0x81:
      return 2;
    case 0x82:
      return 3;
    default:
      return -1;
  }
}

std::optional<std::uint8_t> DmaController::read_for_device(int channel_number) {
  Channel& channel = channels_[static_cast<std::size_t>(channel_number & 3)];
  if (channel.masked || (channel.mode & kTransferTypeBits) != kReadTransfer) return std::nullopt;
  const std::uint32_t physical =
      (static_cast<std::uint32_t>(channel.page & kPageBits) << 16) | channel.address;
  const std::uint8_t value = memory_.read8(physical);
  channel.address = static_cast<std::uint16_t>((channel.mode & kDecrementBit) != 0 ? channel.address - 1
                                                                                   : channel.address + 1);
  if (channel.count-- == 0) {
    terminal_counts_ |= static_cast<std::uint8_t>(1u << (channel_number & 3));
    if ((channel.mode & kAutoInitBit) != 0) {
      channel.address = channel.base_address;
      channel.count = channel.base_count;
    } else {
      channel.masked = true;
    }
  }
  return value;
}

DmaController::ChannelView DmaController::channel(int channel_number) const {
  const Channel& channel = channels_[static_cast<std::size_t>(channel_number & 3)];
  return {channel.masked, channel.mode,
          (static_cast<std::uint32_t>(channel.page & kPageBits) << 16) | channel.address, channel.count};
}

void DmaController::write_register_byte(std::uint16_t& base, std::uint16_t& current, std::uint8_t value) {
  base = high_byte_next_ ? static_cast<std::uint16_t>((base & 0x00FF) | (value << 8))
                         : static_cast<std::uint16_t>((base & 0xFF00) | value);
  current = base;
  high_byte_next_ = !high_byte_next_;
}

std::uint8_t DmaController::read_register_byte(std::uint16_t value) {
  const auto byte = static_cast<std::uint8_t>(high_byte_next_ ? value >> 8 : value & 0xFF);
  high_byte_next_ = !high_byte_next_;
  return byte;
}

void DmaController::master_clear() {
  for (Channel& channel : channels_) channel.masked = true;
  high_byte_next_ = false;
  terminal_counts_ = 0;
}

std::uint8_t DmaController::read_port(std::uint16_t port, EmuTime /*now*/) {
  if (port >= kFirstPagePort) {
    const int number = page_channel(port);
    return number < 0 ? PortBus::kOpenBus : channels_[static_cast<std::size_t>(number)].page;
  }
  if (port < kStatusPort) {
    Channel& channel = channels_[port / 2];
    return read_register_byte((port & 1) == 0 ? channel.address : channel.count);
  }
  if (port == kStatusPort) {
    // Terminal counts in bits 0-3, cleared by the read.
    const std::uint8_t status = terminal_counts_;
    terminal_counts_ = 0;
    return status;
  }
  return PortBus::kOpenBus;
}

void DmaController::write_port(std::uint16_t port, std::uint8_t value, EmuTime /*now*/) {
  if (port >= kFirstPagePort) {
    const int number = page_channel(port);
    if (number >= 0) channels_[static_cast<std::size_t>(number)].page = value;
    return;
  }
  if (port < kStatusPort) {
    Channel& channel = channels_[port / 2];
    if ((port & 1) == 0) {
      write_register_byte(channel.base_address, channel.address, value);
    } else {
      write_register_byte(channel.base_count, channel.count, value);
    }
    return;
  }
  switch (port) {
    case kSingleMaskPort:
      channels_[value & kChannelBits].masked = (value & kMaskSetBit) != 0;
      break;
    case kModePort:
      channels_[value & kChannelBits].mode = value;
      break;
    case kFlipFlopPort:
      high_byte_next_ = false;
      break;
    case kMasterClearPort:
      master_clear();
      break;
    case kClearMasksPort:
      for (Channel& channel : channels_) channel.masked = false;
      break;
    case kAllMasksPort:
      for (std::size_t i = 0; i < channels_.size(); ++i) channels_[i].masked = ((value >> i) & 1) != 0;
      break;
    default:
      break;  // the command and request registers: nothing here uses them
  }
}

}  // namespace machine
