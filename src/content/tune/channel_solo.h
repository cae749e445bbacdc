#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "tune/module.h"

namespace content::tune {

// Takes the notes of the channels not in `keep` out of a module's patterns,
// so that the rest can be heard (and measured) alone: their sample numbers,
// periods and the effects that act on their own note (volume, slides) are
// cleared; what steers the song (speed, pattern break, position jump) stays,
// so the song keeps its timing. The module must hold its played patterns.
void keep_only_channels(std::span<std::uint8_t> mod, const std::array<bool, kChannels>& keep);

}  // namespace content::tune
