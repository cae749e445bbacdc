#pragma once

#include "common/memory_plan.h"
#include "common/sound_state.h"

namespace demo {

// Recomputes both buffers' DMA transfers from their addresses and lengths,
// with interrupts disabled throughout once music_start has run. The mixer
// calls it when a row changes a buffer's length; the sound output, when it
// first lays the buffers out.
void compute_transfer_parts(SoundState& sound, const MemoryPlan& memory);

}  // namespace demo
