#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/logo_solid.h"

namespace content {

// What a card changes of the demo's own; each part left empty stays the
// demo's own.
struct CardContent {
  // The line table's 50 entries, each 21 bytes in the table's form.
  std::optional<std::array<std::array<char, 21>, 50>> lines;
  // The credits screen: DOS text ending in "$".
  std::optional<std::string> credits;
  std::optional<LogoSolid> logo;

  [[nodiscard]] bool empty() const { return !lines && !credits && !logo; }
};

// The card part's bytes (demo/assets/card_layout.h), or none when `card`
// changes nothing. Throws BuildError when a part breaks the layout's limits.
[[nodiscard]] std::vector<std::uint8_t> card_block(const CardContent& card);

// The solid as the demo will hold it, checked by the demo's own rules;
// throws BuildError when it breaks one.
[[nodiscard]] demo::LogoModel demo_model(const LogoSolid& logo);

}  // namespace content
