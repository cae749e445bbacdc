#include "services/dos_prompt.h"

namespace emu {

void show_command_at_prompt(Vga& vga, std::string_view command) {
  for (const char c : std::string_view("C:\\>")) vga.teletype(static_cast<std::uint8_t>(c));
  for (const char c : command) vga.teletype(static_cast<std::uint8_t>(c));
  vga.teletype('\r');
  vga.teletype('\n');
}

}  // namespace emu
