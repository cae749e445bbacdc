/*
 * Checks a card's two text files line by line, running the builder's own parsers on one line at a
 * time and catching BuildError for each, so that a fault ends that line's check and not the loop.
 * Settings lines are wrapped into a small card.txt of their own first; card lines go to card_line
 * as they are.
 */
#include "card_maker/field_checks.h"

#include "format/build_error.h"

namespace programs::maker {

namespace {

// What a card.txt needs whole, to follow a line checked on its own.
constexpr std::string_view kLettersLine = "letters = KYP\n";
constexpr std::string_view kMakerLine = "maker = Frostbyte: code and snowfall\n";

// The \r makes an empty line with a Windows line end count as blank.
bool is_comment_or_blank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\r");
  return first == std::string_view::npos || line[first] == '#';
}

// "  letters = KYP" gives "letters": from the first character that is no space or tab up to the
// next space, tab or equals sign.
std::string_view key_of(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  const std::size_t end = line.find_first_of(" \t=", first);
  return first == std::string_view::npos ? std::string_view{} : line.substr(first, end - first);
}

Problem settings_problem(std::string_view line, int number, const std::string& file) {
  std::string alone(static_cast<std::size_t>(number - 1), '\n');
  alone += line;
  alone += '\n';
  const std::string_view key = key_of(line);
  if (key != "letters") alone += kLettersLine;
  if (key != "maker") alone += kMakerLine;
  try {
    content::Notes notes;
    static_cast<void>(content::parse_card_settings(alone, file, notes));
  } catch (const content::BuildError& failure) {
    return failure.what();
  }
  return std::nullopt;
}

}  // namespace

std::vector<SettingsLineCheck> check_settings_lines(std::string_view text, const std::string& file) {
  std::vector<SettingsLineCheck> checks;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (!is_comment_or_blank(line)) checks.push_back({number, settings_problem(line, number, file)});
    // Must leave before remove_prefix: npos + 1 wraps to 0, which would remove nothing and repeat
    // the last line forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return checks;
}

std::vector<CardLineCheck> check_card_lines(const std::vector<content::CardText>& lines,
                                            const std::string& file, const std::vector<std::string>& handles,
                                            content::Notes& notes) {
  std::vector<CardLineCheck> checks;
  // Shared by all the lines and added to the caller's notes once, after the loop.
  content::LineNotes line_notes;
  for (const content::CardText& line : lines) {
    CardLineCheck check;
    check.line = line.line;
    try {
      check.shown = content::card_line(line.text, {file, line.line}, handles, line_notes);
    } catch (const content::BuildError& failure) {
      check.problem = failure.what();
    }
    checks.push_back(check);
  }
  notes.insert(notes.end(), line_notes.notes.begin(), line_notes.notes.end());
  return checks;
}

}  // namespace programs::maker
