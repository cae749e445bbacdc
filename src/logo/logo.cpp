#include "logo/logo.h"

namespace kyp {

// The renderer is not built yet: the logo is not drawn.
void render_logo(LogoState& /*logo*/) {}
void copy_logo_rows(LogoState& /*logo*/) {}

}  // namespace kyp
