#pragma once

#include "shell/demo_parts.h"
#include "shell/program.h"

namespace kyp {

// Where the closing sequence begins: with the picture, after the frame loop,
// or with the return to text mode, after a failed music start.
enum class ClosingEntry { picture, text };

// Ends the demo; every path exits the program.
[[noreturn]] void run_closing(Program& program, DemoParts& parts, ClosingEntry entry);

}  // namespace kyp
