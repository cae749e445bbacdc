#include "common/transfer_parts.h"

#include "services/platform.h"

namespace demo {

namespace {

// The 8237 counts within one 64 KiB page of physical memory.
constexpr std::uint32_t kPageSize = 0x10000;

BufferTransfer transfer_for(std::uint32_t physical, std::uint16_t length) {
  BufferTransfer transfer;
  const auto page = static_cast<std::uint8_t>(physical >> 16);
  const auto low = static_cast<std::uint16_t>(physical & 0xFFFF);
  const std::uint32_t room = kPageSize - low;  // bytes up to the next 64 KiB boundary
  if (length <= room) {
    transfer.first = {page, low, length};
  } else {
    transfer.split = 1;
    transfer.first = {page, low, room};
    transfer.second = {static_cast<std::uint8_t>(page + 1), 0, length - room};
  }
  return transfer;
}

}  // namespace

void compute_transfer_parts(SoundState& sound, const MemoryPlan& memory) {
  // A handler reads these values; it must never see them half written.
  if (sound.platform != nullptr) sound.platform->disable_interrupts();
  sound.transfers[0] = transfer_for(memory.mix_buffer_1.address, sound.buffer_length[0]);
  sound.transfers[1] = transfer_for(memory.mix_buffer_2.address, sound.buffer_length[1]);
  if (sound.platform != nullptr) sound.platform->enable_interrupts();
}

}  // namespace demo
