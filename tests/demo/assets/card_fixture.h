#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "blocks/card_block.h"
#include "blocks/data_file.h"
#include "demo/logo/hole_letters.h"

namespace test {

// A card that changes everything: lines "CARD LINE 00" to "CARD LINE 49"
// (12 characters: a half space and 5 blanks before them), credits of its
// own and three letters "O" with holes.
inline content::CardContent whole_card() {
  content::CardContent card;
  auto& lines = card.lines.emplace();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char text[22];
    std::snprintf(text, sizeof text, "\x01     CARD LINE %02zu   ", i);
    std::copy_n(text, 21, lines[i].begin());
  }
  card.credits = "\r\nA card for Grandma Frostwhisker\r\nfrom Nib the Elf$";
  const HoleModel o = letters_with_holes();
  content::LogoSolid& logo = card.logo.emplace();
  logo.vertices.assign(o.model.vertices.begin(), o.model.vertices.begin() + o.model.vertex_count);
  logo.faces.assign(o.model.faces.begin(), o.model.faces.begin() + o.model.face_count);
  logo.face_sizes.assign(o.model.face_sizes.begin(), o.model.face_sizes.begin() + o.model.face_count);
  logo.fixed_colours.assign(o.model.fixed_colours.begin(),
                            o.model.fixed_colours.begin() + o.model.face_count);
  logo.letters = o.letters;
  return card;
}

// The demo's own blocks, built once.
inline const content::Blocks& own_blocks() {
  static const content::Blocks blocks = content::build_blocks(KYPSNOW_DATA_DIR);
  return blocks;
}

// The demo's own data file with `card_part` behind the picture.
inline std::vector<std::uint8_t> data_file_with_card(const std::vector<std::uint8_t>& card_part) {
  content::Blocks blocks = own_blocks();
  blocks.card = card_part;
  return content::assemble_data_file(blocks);
}

}  // namespace test
