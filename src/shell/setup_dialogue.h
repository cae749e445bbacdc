#pragma once

#include "platform/platform.h"
#include "shell/settings.h"

namespace kyp {

// Asks the four setup questions on the text console and fills `settings`.
void run_setup_dialogue(emu::Platform& platform, Settings& settings);

}  // namespace kyp
