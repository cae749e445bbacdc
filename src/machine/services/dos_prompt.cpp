#include "services/dos_prompt.h"

namespace machine {

namespace {

constexpr std::string_view kPrompt = "C:\\>";

void type(Vga& vga, std::string_view text) {
  for (const char c : text) vga.teletype(static_cast<std::uint8_t>(c));
}

}  // namespace

void show_command_at_prompt(Vga& vga, std::string_view command) {
  type(vga, kPrompt);
  type(vga, command);
  type(vga, "\r\n");
}

void show_prompt_after_program(Vga& vga) {
  // A program whose last line has no line end leaves the cursor behind
  // it; DOS starts its prompt on the next line.
  if (vga.cursor_column() != 0) type(vga, "\r\n");
  type(vga, kPrompt);
}

}  // namespace machine
