#pragma once

#include "common/settings.h"
#include "services/platform.h"

namespace kyp {

// Asks the four setup questions on the text console and fills `settings`.
void run_setup_dialogue(emu::Platform& platform, Settings& settings);

}  // namespace kyp
