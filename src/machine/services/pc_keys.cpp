#include "services/pc_keys.h"

#include <array>
#include <cctype>
#include <charconv>

namespace machine::pc_keys {

namespace {

struct KeyCap {
  char plain;
  char shifted;
  std::uint8_t scan;
};

constexpr std::array<KeyCap, 47> kKeyCaps = {{
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},
}};

struct NamedKey {
  std::string_view name;
  std::uint16_t code;
};

constexpr std::array<NamedKey, 9> kNamedKeys = {{
    {"space", kSpace},
    {"enter", kEnter},
    {"esc", kEscape},
    {"tab", kTab},
    {"backspace", kBackspace},
    {"up", kUp},
    {"down", kDown},
    {"left", kLeft},
    {"right", kRight},
}};

}  // namespace

std::uint16_t function_key(int n) {
  if (n >= 11) return static_cast<std::uint16_t>((0x85 + (n - 11)) << 8);
  return static_cast<std::uint16_t>((0x3B + (n - 1)) << 8);
}

std::optional<std::uint8_t> scan_code_of(char c) {
  if (c == ' ') return 0x39;
  for (const KeyCap& cap : kKeyCaps) {
    if (cap.plain == c || cap.shifted == c) return cap.scan;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> from_character(char c) {
  const auto scan = scan_code_of(c);
  if (!scan) return std::nullopt;
  return static_cast<std::uint16_t>((*scan << 8) | static_cast<std::uint8_t>(c));
}

std::optional<std::uint16_t> from_name(std::string_view name) {
  if (name.size() == 1) return from_character(name[0]);
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.code;
  }
  if (name.size() >= 2 && name[0] == 'f') {
    int n = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (error == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12) return function_key(n);
  }
  return std::nullopt;
}

}  // namespace machine::pc_keys
