#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/notes.h"

namespace content {

// One maker of a card: the handle, shown on the credits screen and usable in
// the lines as @HANDLE@, and what they did ("code and snowfall").
struct CardMaker {
  std::string handle;
  std::string did;
  friend bool operator==(const CardMaker&, const CardMaker&) = default;
};

// Where a value stands in its file, both counted from 1.
struct TextPlace {
  int line = 0;
  int column = 0;
};

// What card.txt says.
struct CardSettings {
  std::string letters;  // three capitals or digits
  std::vector<CardMaker> makers;
  std::optional<std::string> picture;  // a file of the folder; none: ours
  std::optional<std::string> tune;     // a file of the folder; none: ours
  std::optional<std::string> title;    // the page's title; none: the first line
  TextPlace picture_at;
  TextPlace tune_at;
};

// One line of lines.txt, as the person wrote it (blanks around it taken
// off), and where it stands.
struct CardText {
  std::string text;
  int line = 0;
};

// A card folder as read: its settings and its lines.
struct CardFolder {
  std::filesystem::path folder;
  CardSettings settings;
  std::vector<CardText> lines;
  // How messages name the two files: "DIR/card.txt", "DIR/lines.txt".
  std::string card_file;
  std::string lines_file;
};

inline constexpr std::string_view kCardFileName = "card.txt";
inline constexpr std::string_view kLinesFileName = "lines.txt";
inline constexpr std::size_t kMostCardLines = 48;
inline constexpr std::size_t kMostMakers = 10;
inline constexpr std::size_t kMostHandleCharacters = 16;
inline constexpr std::size_t kMostRoleCharacters = 50;
inline constexpr std::size_t kMostTitleCharacters = 100;

// Reads card.txt's text, which `file` names in messages. Throws BuildError
// naming file:line:column, what is allowed and what to do, at the first
// fault; a note for letters given in lower case.
[[nodiscard]] CardSettings parse_card_settings(std::string_view text, const std::string& file, Notes& notes);

// Reads lines.txt's text: one line of the card a line, "#" at the start of
// a comment line, blank lines skipped; 1 to 48 lines. Throws BuildError as
// parse_card_settings does.
[[nodiscard]] std::vector<CardText> parse_card_lines(std::string_view text, const std::string& file);

// Reads the card folder `folder`: both files, and that the picture and tune
// it names are there. Throws BuildError; a missing folder or file says how
// to start one (kypsnow-card new DIR).
[[nodiscard]] CardFolder read_card_folder(const std::filesystem::path& folder, Notes& notes);

// The key of `known` nearest to `key` by edits, for "did you mean"; empty
// when none is near.
[[nodiscard]] std::string nearest_key(std::string_view key, std::span<const std::string_view> known);

}  // namespace content
