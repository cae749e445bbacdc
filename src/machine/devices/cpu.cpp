#include "devices/cpu.h"

#include <cstdio>
#include <cstdlib>

#include "devices/memory_map.h"

namespace machine {

Cpu::Cpu(PhysicalMemory& memory, InterruptController& pic) : memory_(memory), pic_(pic) {}

FarPointer Cpu::vector(std::uint8_t number) const {
  const std::uint32_t entry = memory_map::kVectorTable + 4u * number;
  return {memory_.read16(entry + 2), memory_.read16(entry)};
}

void Cpu::set_vector(std::uint8_t number, FarPointer address) {
  const std::uint32_t entry = memory_map::kVectorTable + 4u * number;
  memory_.write16(entry, address.offset);
  memory_.write16(entry + 2, address.segment);
}

void Cpu::define_routine(FarPointer address, Routine routine, void* context) {
  for (std::size_t i = 0; i < routine_count_; ++i) {
    if (routines_[i].address == address) {
      routines_[i] = {address, routine, context};
      return;
    }
  }
  if (routine_count_ == kMaxRoutines) {
    std::fputs("kypsnow: too many interrupt routines\n", stderr);
    std::abort();
  }
  routines_[routine_count_++] = {address, routine, context};
}

const Cpu::RoutineEntry* Cpu::find_routine(FarPointer address) const {
  for (std::size_t i = 0; i < routine_count_; ++i) {
    if (routines_[i].address == address) return &routines_[i];
  }
  return nullptr;
}

void Cpu::deliver_pending() {
  while (interrupt_flag_) {
    const auto irq = pic_.deliverable();
    if (!irq) return;
    const std::uint8_t number = pic_.acknowledge(*irq);
    const FarPointer address = vector(number);
    const RoutineEntry* entry = find_routine(address);
    if (entry == nullptr) {
      std::fprintf(stderr, "kypsnow: interrupt %02Xh jumps to %04X:%04X, where no code is\n", number,
                   address.segment, address.offset);
      std::abort();
    }
    interrupt_flag_ = false;
    ++nesting_;
    entry->routine(entry->context);
    --nesting_;
    interrupt_flag_ = true;
  }
}

}  // namespace machine
