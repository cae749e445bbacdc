#include "mod/music.h"

namespace kyp {

// The mixer is not built yet: there is never a row to mix.
void mix_if_due(MusicState& /*music*/) {}

}  // namespace kyp
