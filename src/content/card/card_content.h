#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/card_block.h"
#include "card/card_folder.h"
#include "format/notes.h"

namespace content {

// The demo's own makers as a card names them: "Frostbyte", "code and
// snowfall".
[[nodiscard]] std::vector<CardMaker> our_makers();

// The demo's own 48 lines as a person writes them: the text alone, without
// the centring.
[[nodiscard]] std::vector<std::string> our_line_texts();

// The demo's own logo, K Y P, in growable form.
[[nodiscard]] LogoSolid our_logo();

// The credits screen of a card with these letters and makers, in the form
// of the demo's own (DOS text ending in "$"): for KYP and our makers exactly
// the demo's own screen.
[[nodiscard]] std::string credits_text(std::string_view letters, std::span<const CardMaker> makers);

// The line table of a card: its lines centred, repeated in order up to 48
// entries; entry 48 shows entry 47 again and entry 49 entry 46, as the
// demo's own table does. Throws BuildError naming file:line:column for a
// line that cannot be shown.
[[nodiscard]] std::array<std::array<char, 21>, 50> card_line_table(const CardFolder& card, Notes& notes);

// What the card changes of the demo's own: the lines when they differ from
// ours, the credits when the makers or letters do, the logo when the
// letters are not KYP. Throws BuildError as card_line_table does.
[[nodiscard]] CardContent card_content(const CardFolder& card, Notes& notes);

// The page's title: card.txt's title, or the card's first line.
[[nodiscard]] std::string card_title(const CardFolder& card);

}  // namespace content
