#pragma once

#include <cstdint>

namespace kyp {

// The text lines' state. Start-up stores the first colour of the text's
// colour block here before it calls text_init.
struct TextState {
  std::uint8_t text_base_colour = 0;
};

// Loads the font and the demo palette and prepares the fade.
void text_init(TextState& text);
// Advances the fade; called right after the retrace wait.
void text_tick(TextState& text);

}  // namespace kyp
