#pragma once

#include "shell/program.h"

namespace demo {

// Puts what the card holds in place of the demo's own: its lines into the
// text's table, its logo into the logo's state (every face shaded when
// shading is on, as start-up did for our own logo). The closing reads the
// card's credits itself. A card without a section leaves that part as it is.
void take_card(Program& program);

}  // namespace demo
