#pragma once

#include <array>
#include <cstdint>

#include "devices/interrupt_controller.h"
#include "devices/physical_memory.h"
#include "devices/routine.h"

namespace machine {

// The part of the CPU that the demo sees: the interrupt flag, the interrupt
// vector table in low memory, and the taking of hardware interrupts. An
// interrupt is taken only where `deliver_pending` is called (the machine does
// so at port accesses, service calls and waits), only while the flag is set,
// and only for a line that the controller lets through; the routine runs with
// the flag clear and the flag is set again when it returns, as IRET does.
class Cpu {
 public:
  Cpu(PhysicalMemory& memory, InterruptController& pic);

  [[nodiscard]] bool interrupts_enabled() const { return interrupt_flag_; }
  void set_interrupt_flag(bool enabled) { interrupt_flag_ = enabled; }

  [[nodiscard]] FarPointer vector(std::uint8_t number) const;
  void set_vector(std::uint8_t number, FarPointer address);

  // Places a routine at `address`, so that a vector holding that address
  // runs it. A later routine at the same address replaces the earlier one.
  void define_routine(FarPointer address, Routine routine, void* context);

  // Takes every interrupt that may be taken now, highest priority first.
  void deliver_pending();

  // How many interrupts are being served right now (nested ones included).
  [[nodiscard]] int nesting() const { return nesting_; }

 private:
  struct RoutineEntry {
    FarPointer address;
    Routine routine = nullptr;
    void* context = nullptr;
  };
  static constexpr std::size_t kMaxRoutines = 32;

  [[nodiscard]] const RoutineEntry* find_routine(FarPointer address) const;

  PhysicalMemory& memory_;
  InterruptController& pic_;
  bool interrupt_flag_ = true;
  int nesting_ = 0;
  std::array<RoutineEntry, kMaxRoutines> routines_{};
  std::size_t routine_count_ = 0;
};

}  // namespace machine
