#pragma once

#include "logo/logo.h"

namespace demo {

// Copies the rows that the logo covers in this frame or covered in the last
// from RenderBuffer (columns 20 to 339) into LogoFrame, records them as the
// band for copy_logo_rows, and starts the next frame's extent.
void compose_band(LogoState& logo, const LogoMemory& memory);

}  // namespace demo
