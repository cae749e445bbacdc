#include "services/bios_keyboard.h"

#include "devices/memory_map.h"

namespace machine {

namespace {

// Head and tail are offsets from segment 40h.
constexpr std::uint16_t kStart = memory_map::kKeyboardBufferStart - memory_map::kBiosDataArea;
constexpr std::uint16_t kEnd = memory_map::kKeyboardBufferEnd - memory_map::kBiosDataArea;
constexpr std::uint8_t kGreyKeyCharacter = 0xE0;
constexpr std::uint8_t kLastStandardScanCode = 0x84;

std::uint16_t to_standard(std::uint16_t code) {
  const bool grey = (code & 0xFF) == kGreyKeyCharacter && (code >> 8) != 0;
  return grey ? static_cast<std::uint16_t>(code & 0xFF00) : code;
}

bool enhanced_only(std::uint16_t code) { return (code >> 8) > kLastStandardScanCode; }

}  // namespace

BiosKeyboard::BiosKeyboard(PhysicalMemory& memory) : memory_(memory) {
  memory_.write16(memory_map::kKeyboardHead, kStart);
  memory_.write16(memory_map::kKeyboardTail, kStart);
}

std::uint16_t BiosKeyboard::head() const { return memory_.read16(memory_map::kKeyboardHead); }
std::uint16_t BiosKeyboard::tail() const { return memory_.read16(memory_map::kKeyboardTail); }

std::uint16_t BiosKeyboard::next(std::uint16_t offset) {
  const auto after = static_cast<std::uint16_t>(offset + 2);
  return after == kEnd ? kStart : after;
}

bool BiosKeyboard::type(std::uint16_t code) {
  const std::uint16_t after = next(tail());
  if (after == head()) return false;
  memory_.write16(memory_map::kBiosDataArea + tail(), code);
  memory_.write16(memory_map::kKeyboardTail, after);
  return true;
}

bool BiosKeyboard::empty() const { return head() == tail(); }

int BiosKeyboard::waiting() const {
  const int distance = (tail() - head()) / 2;
  return distance >= 0 ? distance : distance + (kEnd - kStart) / 2;
}

std::optional<std::uint16_t> BiosKeyboard::peek_enhanced() const {
  if (empty()) return std::nullopt;
  return memory_.read16(memory_map::kBiosDataArea + head());
}

void BiosKeyboard::drop_front() { memory_.write16(memory_map::kKeyboardHead, next(head())); }

std::optional<std::uint16_t> BiosKeyboard::take_enhanced() {
  const auto code = peek_enhanced();
  if (code) drop_front();
  return code;
}

void BiosKeyboard::skip_enhanced_only() {
  while (!empty() && enhanced_only(*peek_enhanced())) drop_front();
}

std::optional<std::uint16_t> BiosKeyboard::peek_standard() {
  skip_enhanced_only();
  const auto code = peek_enhanced();
  if (!code) return std::nullopt;
  return to_standard(*code);
}

std::optional<std::uint16_t> BiosKeyboard::take_standard() {
  const auto code = peek_standard();
  if (code) drop_front();
  return code;
}

}  // namespace machine
