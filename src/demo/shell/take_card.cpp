/*
 * Overwrites the text lines and the logo with the card's, each only when the card has that
 * section.
 */
#include "shell/take_card.h"

// The loop below copies by index, so both tables must agree in line count and line length.
static_assert(demo::card_layout::kCardLineCount == demo::kLineCount);
static_assert(demo::card_layout::kCardLineBytes == demo::kLineCharacters);

namespace demo {

void take_card(Program& program) {
  const CardState& card = program.card;
  if (card.has(card_layout::kCardHasLines)) {
    for (std::size_t i = 0; i < kLineCount; ++i) program.text.lines[i] = card.line(i);
  }
  if (card.has(card_layout::kCardHasLogo)) {
    use_logo_model(program.logo, card.logo);
    if (program.settings.shading_on == 1) shade_every_face(program.logo);
  }
}

}  // namespace demo
