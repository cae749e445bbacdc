#pragma once

#include <string_view>

#include "devices/vga.h"

namespace emu {

// What the screen shows when DOS starts a program typed at its prompt: the
// prompt, the command, and the cursor at the start of the next line.
void show_command_at_prompt(Vga& vga, std::string_view command);

}  // namespace emu
