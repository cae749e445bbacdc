#pragma once

#include <string_view>

#include "devices/vga.h"

namespace machine {

// What the screen shows when DOS starts a program typed at its prompt: the
// prompt, the command, and the cursor at the start of the next line.
void show_command_at_prompt(Vga& vga, std::string_view command);

// What the screen shows when the program has returned to DOS: its last
// lines, then the prompt on a line of its own with the cursor behind it.
void show_prompt_after_program(Vga& vga);

}  // namespace machine
