#pragma once

#include "shared/display_frame.h"

namespace hosts {

// Whether two frames show the same picture, told without drawing them: the
// same mode, screen and colours and, in text mode, the same cursor place and
// the same stretch of the blink cycle.
[[nodiscard]] bool same_picture(const DisplayFrame& a, const DisplayFrame& b);

}  // namespace hosts
