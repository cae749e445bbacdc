#pragma once

#include "common/settings.h"
#include "services/platform.h"

namespace demo {

// Asks the four setup questions on the text console and fills `settings`.
void run_setup_dialogue(machine::Platform& platform, Settings& settings);

}  // namespace demo
