#include "text/text.h"

namespace kyp {

// The text lines are not built yet: no text is shown.
void text_init(TextState& /*text*/) {}
void text_tick(TextState& /*text*/) {}

}  // namespace kyp
