#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "assets/card_layout.h"
#include "common/memory_plan.h"
#include "logo/logo_model.h"
#include "services/platform.h"

namespace demo {

// What a data file's card part gave (assets/card_layout.h): the sections it
// holds, each whole and checked; nothing when the file has none.
struct CardState {
  std::uint16_t sections = 0;  // kCardHasLines, kCardHasCredits, kCardHasLogo
  std::array<std::array<char, card_layout::kCardLineBytes>, card_layout::kCardLineCount> lines{};
  std::uint16_t credits_length = 0;
  std::array<char, card_layout::kCardCreditsMostBytes> credits{};
  LogoModel logo{};
  std::array<LetterRange, kLogoLetterCount> letters{};

  [[nodiscard]] bool has(std::uint16_t section) const { return (sections & section) != 0; }
  [[nodiscard]] std::string_view line(std::size_t index) const {
    return {lines[index].data(), lines[index].size()};
  }
  [[nodiscard]] std::string_view credits_text() const { return {credits.data(), credits_length}; }
};

// Reads `part` as a card part. When it keeps every rule of the layout, fills
// `card` and returns nothing; otherwise leaves `card` as it was and returns
// the first rule broken, a sentence.
[[nodiscard]] const char* read_card(std::span<const std::uint8_t> part, CardState& card);

// At start-up, after the picture: when the picture's read filled all its
// room (`picture_bytes_read`), so that the file may go on, opens the data
// file, reads its card part (into RenderBuffer, which the first frame
// clears) and closes it again. A file that ends sooner is not opened again:
// every DOS call takes the machine's time, and a data file without a card
// part must run exactly as it always has. A card part that is missing, cut
// short or broken leaves `card` empty.
void load_card(CardState& card, std::uint16_t picture_bytes_read, machine::Platform& platform,
               const MemoryPlan& memory);

}  // namespace demo
