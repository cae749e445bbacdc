#include "shared/retrace_keys.h"

#include "services/bios_keyboard.h"

namespace hosts {

bool RetraceKeys::hand_in(std::uint16_t code) {
  if (count_ == kCapacity) return false;
  waiting_[(first_ + count_) % kCapacity] = code;
  ++count_;
  return true;
}

void RetraceKeys::retrace_began(std::uint64_t number) {
  retrace_ = number;
  due_ = count_;
}

void RetraceKeys::type_due(machine::BiosKeyboard& keyboard) {
  for (; due_ > 0; --due_, --count_) {
    const std::uint16_t code = waiting_[first_];
    first_ = (first_ + 1) % kCapacity;
    static_cast<void>(keyboard.type(code));
    log_.push_back({code, retrace_});
  }
}

}  // namespace hosts
