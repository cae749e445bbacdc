#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_folder.h"
#include "card/line_text.h"
#include "format/notes.h"

namespace programs::maker {

// A fault of one place of a card's files, in the builder's words
// ("card/lines.txt:3:22: ..."), or none.
using Problem = std::optional<std::string>;

// One line of card.txt and what the builder says of it alone.
struct SettingsLineCheck {
  int line = 0;
  Problem problem;
};

// Each key = value line of card.txt checked on its own, so that one fault
// does not hide another: the line at its own line number, followed by a
// letters line and a maker line where it is neither, which the whole file
// needs. `file` names card.txt in the messages.
[[nodiscard]] std::vector<SettingsLineCheck> check_settings_lines(std::string_view text,
                                                                  const std::string& file);

// One line of lines.txt: its number, its text in the line table's form when
// it can be shown, and the builder's fault otherwise.
struct CardLineCheck {
  int line = 0;
  content::CardLine shown{};
  Problem problem;
};

// Each line of the card checked on its own, with the makers' `handles` for
// @HANDLE@. The notes that hold for all lines go to `notes`.
[[nodiscard]] std::vector<CardLineCheck> check_card_lines(const std::vector<content::CardText>& lines,
                                                          const std::string& file,
                                                          const std::vector<std::string>& handles,
                                                          content::Notes& notes);

}  // namespace programs::maker
