#include "shell/setup_dialogue.h"

#include <cstdint>
#include <string_view>

namespace demo {

namespace {

constexpr std::string_view kSoundQuestion = "\r\nDo you have a Sound Blaster? (Y/N) $";
constexpr std::string_view kIrqQuestion = "\r\nWhat's the interrupt? (5/7) $";
constexpr std::string_view kPortQuestion = "\r\nAnd the base address? (2:220h/4:240h) $";
constexpr std::string_view kShadingQuestion = "\r\nDo you want shading on? (Y/N) $";

// Reads keys, unechoed, until one of `accepted` comes; returns its character.
char wait_for_one_of(machine::Platform& platform, std::string_view accepted) {
  for (;;) {
    const auto character = static_cast<char>(platform.wait_key() & 0xFF);
    if (character != '\0' && accepted.find(character) != std::string_view::npos) return character;
  }
}

bool ask_yes_no(machine::Platform& platform, std::string_view question) {
  platform.print_text(question);
  const char answer = wait_for_one_of(platform, "YyNn");
  return answer == 'Y' || answer == 'y';
}

std::uint8_t ask_digit(machine::Platform& platform, std::string_view question, std::string_view digits) {
  platform.print_text(question);
  return static_cast<std::uint8_t>(wait_for_one_of(platform, digits) - '0');
}

}  // namespace

void run_setup_dialogue(machine::Platform& platform, Settings& settings) {
  settings.sound_on = 0;
  if (ask_yes_no(platform, kSoundQuestion)) {
    settings.sound_on = 1;
    settings.irq = ask_digit(platform, kIrqQuestion, "57");
    settings.port = static_cast<std::uint16_t>(0x200 + 16 * ask_digit(platform, kPortQuestion, "24"));
  }
  settings.shading_on = 0;
  settings.shading_on = ask_yes_no(platform, kShadingQuestion) ? 1 : 0;
}

}  // namespace demo
