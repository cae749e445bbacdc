/*
 * Reads a card folder's two text files into a CardFolder and stops at the first mistake with a
 * BuildError that says where it is. Both texts are cut into numbered lines, and each trimmed piece
 * keeps its offset in its line, from which messages get their column. Settings go one by one
 * through SettingsReader, whose finish() then looks for what is missing; the card's lines are only
 * trimmed and counted. The picture and tune files are looked up last, once both texts have parsed.
 */
#include "card/card_folder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <system_error>

#include "format/build_error.h"
#include "format/file_bytes.h"

namespace content {

namespace {

// A key added here needs its own branch in SettingsReader::take() as well, which stores whatever
// is left over as the tune.
constexpr std::array<std::string_view, 5> kKeys = {"letters", "maker", "picture", "tune", "title"};
constexpr std::string_view kBlanks = " \t";

// The most bytes either text file may have: far more than a card needs.
constexpr std::size_t kMostTextBytes = 64 * 1024;

// The view points into the file's text, which has to outlive it; the number counts from 1.
struct TextLine {
  std::string_view text;  // without its line end
  int number = 0;
};

// The file's lines, a "\r" before the "\n" taken off.
std::vector<TextLine> split_lines(std::string_view text) {
  std::vector<TextLine> lines;
  int number = 0;
  // A line end that closes the text starts no further line: "a\nb\n" gives two lines. Empty lines
  // in between are kept, so that the numbers match the file.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back({line, ++number});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text with the blanks around it taken off, and where it began.
struct Trimmed {
  std::string_view text;
  // Counted from 0 in the whole line; fail() adds 1 to make it a column.
  std::size_t offset = 0;
};

// `offset` says where `text` starts in its line. In "tune = a.mod" the part after the sign starts
// at 6 and its first letter at 7, which a message shows as column 8. All blanks give an empty text
// with the offset of their end.
Trimmed trim(std::string_view text, std::size_t offset = 0) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {{}, offset + text.size()};
  const std::size_t last = text.find_last_not_of(kBlanks);
  return {text.substr(first, last - first + 1), offset + first};
}

// Only a "#" that comes first makes a comment; one further on belongs to the line's text.
bool is_comment_or_blank(std::string_view line) {
  const Trimmed trimmed = trim(line);
  return trimmed.text.empty() || trimmed.text.front() == '#';
}

[[noreturn]] void fail(const std::string& file, int line, std::size_t offset, const std::string& message) {
  throw BuildError(file + ":" + std::to_string(line) + ":" + std::to_string(offset + 1) + ": " + message);
}

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper() is undefined for negative values other than EOF, which a plain char can hold, so
  // each goes through unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Fixed ranges keep the answer to ASCII, whatever the locale.
bool is_digit_or_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// One "key = value" line, with where its parts stand.
struct Entry {
  std::string_view key;
  std::string_view value;
  int line = 0;
  std::size_t key_offset = 0;
  std::size_t value_offset = 0;
};

// Gathers the settings: take() for each entry in the file's order, then finish() once. It keeps
// references to the file name and the notes, so both have to outlive it.
class SettingsReader {
 public:
  SettingsReader(const std::string& file, Notes& notes) : file_(file), notes_(notes) {}

  void take(const Entry& entry) {
    // The only key that may be repeated, so it has to leave before check_once().
    if (entry.key == "maker") return take_maker(entry);
    check_once(entry);
    if (entry.key == "letters") return take_letters(entry);
    if (entry.key == "title") return take_title(entry);
    if (entry.value.empty())
      fail(
          file_, entry.line, entry.value_offset,
          std::string(entry.key) + " needs a file name of the card's folder; take the line out to keep ours");
    // Kept for check_card_file(), which looks for the file only after the reader is done and still
    // has to name the place.
    const TextPlace place{entry.line, static_cast<int>(entry.value_offset + 1)};
    if (entry.key == "picture") {
      settings_.picture = std::string(entry.value);
      settings_.picture_at = place;
    } else {
      settings_.tune = std::string(entry.value);
      settings_.tune_at = place;
    }
  }

  CardSettings finish() {
    if (settings_.letters.empty())
      fail(file_, 1, 0,
           "no letters = line: the card needs its three letters, A-Z or 0-9 (e.g. letters = KYP)");
    if (settings_.makers.empty())
      fail(file_, 1, 0,
           "no maker = line: the card needs at least one maker (e.g. maker = Frostbyte: code and snowfall)");
    return settings_;
  }

 private:
  void check_once(const Entry& entry) {
    // try_emplace() leaves an earlier entry as it is, so on a repeat `seen` still holds the first
    // line's number.
    const auto [seen, fresh] = first_line_.try_emplace(std::string(entry.key), entry.line);
    if (!fresh)
      fail(file_, entry.line, entry.key_offset,
           std::string(entry.key) + " is given twice (first on line " + std::to_string(seen->second) +
               "); keep one of them");
  }

  void take_letters(const Entry& entry) {
    // The size is in bytes: an accented letter in UTF-8 counts as two or more.
    if (entry.value.size() != 3)
      fail(file_, entry.line, entry.value_offset,
           "letters are three characters, A-Z or 0-9; '" + std::string(entry.value) + "' has " +
               std::to_string(entry.value.size()));
    for (std::size_t i = 0; i < entry.value.size(); ++i) {
      if (!is_digit_or_letter(entry.value[i]))
        fail(file_, entry.line, entry.value_offset + i,
             "'" + std::string(1, entry.value[i]) + "' cannot be one of the logo's letters: use A-Z or 0-9");
    }
    settings_.letters = upper(entry.value);
    // Small letters are accepted but not silently: "kyp" is stored as "KYP" and adds a note.
    if (settings_.letters != entry.value)
      notes_.push_back(file_ + ":" + std::to_string(entry.line) + ":" +
                       std::to_string(entry.value_offset + 1) +
                       ": the letters are taken as capitals: " + settings_.letters);
  }

  void take_title(const Entry& entry) {
    // An empty title is an error, not a missing one; card_title() falls back to the first line
    // only when there is no title entry.
    if (entry.value.empty() || entry.value.size() > kMostTitleCharacters)
      fail(file_, entry.line, entry.value_offset,
           "a title has 1 to " + std::to_string(kMostTitleCharacters) + " characters; this one has " +
               std::to_string(entry.value.size()) + ": take the line out for the card's first line");
    settings_.title = std::string(entry.value);
  }

  void take_maker(const Entry& entry) {
    // The first colon splits, so what a maker did may contain more of them: "Frostbyte: code:
    // snowfall" has the role "code: snowfall".
    const std::size_t colon = entry.value.find(':');
    if (colon == std::string_view::npos)
      fail(file_, entry.line, entry.value_offset,
           "a maker is written HANDLE: what they did (e.g. maker = Frostbyte: code and snowfall)");
    const Trimmed handle = trim(entry.value.substr(0, colon), entry.value_offset);
    const Trimmed did = trim(entry.value.substr(colon + 1), entry.value_offset + colon + 1);
    check_handle(entry.line, handle);
    check_role(entry.line, did);
    for (const CardMaker& maker : settings_.makers) {
      // Compared in capitals, so "Frostbyte" and "FROSTBYTE" are the same maker.
      if (upper(maker.handle) == upper(handle.text))
        fail(file_, entry.line, handle.offset,
             "the maker " + std::string(handle.text) + " is given twice; give each maker once");
    }
    // The list grows by one at a time, so testing for equality is enough. This comes after the
    // other checks: a surplus maker with a bad handle is reported for the handle.
    if (settings_.makers.size() == kMostMakers)
      fail(file_, entry.line, entry.key_offset,
           "a card has room for " + std::to_string(kMostMakers) +
               " makers on its credits screen; this is one more");
    settings_.makers.push_back({std::string(handle.text), std::string(did.text)});
  }

  // With nothing before the colon, the offset is that of the colon itself.
  void check_handle(int line, const Trimmed& handle) {
    if (handle.text.empty() || handle.text.size() > kMostHandleCharacters)
      fail(file_, line, handle.offset,
           "a handle has 1 to " + std::to_string(kMostHandleCharacters) + " characters; this one has " +
               std::to_string(handle.text.size()));
    for (std::size_t i = 0; i < handle.text.size(); ++i) {
      const char c = handle.text[i];
      if (!is_digit_or_letter(c) && c != '-')
        fail(file_, line, handle.offset + i,
             "'" + std::string(1, c) + "' cannot be in a handle: use letters, digits and '-'");
    }
  }

  void check_role(int line, const Trimmed& did) {
    if (did.text.empty() || did.text.size() > kMostRoleCharacters)
      fail(file_, line, did.offset,
           "what a maker did takes 1 to " + std::to_string(kMostRoleCharacters) + " characters; this has " +
               std::to_string(did.text.size()) + " (e.g. code and snowfall)");
    for (std::size_t i = 0; i < did.text.size(); ++i) {
      // Only printable ASCII passes; each byte of a UTF-8 character outside ASCII is above 0x7E,
      // so the message points to the first of them.
      const auto c = static_cast<unsigned char>(did.text[i]);
      // '$' ends a text that DOS prints.
      if (c < 0x20 || c > 0x7E || c == '$')
        fail(file_, line, did.offset + i,
             "this character cannot be on the credits screen: use letters, digits, blanks and signs other "
             "than '$'");
    }
  }

  const std::string& file_;
  Notes& notes_;
  CardSettings settings_;
  // Where each key other than maker first stood, filled by check_once().
  std::map<std::string, int> first_line_;
};

Entry read_entry(const TextLine& line, const std::string& file) {
  // The first sign splits, so a value may hold more: "title = a = b" gives the title "a = b".
  const std::size_t equals = line.text.find('=');
  const Trimmed whole = trim(line.text);
  if (equals == std::string_view::npos)
    fail(file, line.number, whole.offset,
         "'" + std::string(whole.text) +
             "' is not a key = value line; write e.g. letters = KYP, or begin a "
             "comment with #");
  const Trimmed key = trim(line.text.substr(0, equals));
  const Trimmed value = trim(line.text.substr(equals + 1), equals + 1);
  // take() relies on this check: it has no branch for an unknown key.
  if (std::find(kKeys.begin(), kKeys.end(), key.text) == kKeys.end()) {
    const std::string near = nearest_key(key.text, kKeys);
    fail(file, line.number, key.offset,
         "unknown key '" + std::string(key.text) + "'" +
             (near.empty() ? "" : "; did you mean '" + near + "'?") +
             " The keys are letters, maker, picture, tune and title");
  }
  // For an empty value the offset is moved back to just behind the sign: "tune =" with three
  // blanks after it is reported at column 7, not at 10, the end of the blanks.
  return {key.text, value.text, line.number, key.offset, value.text.empty() ? equals + 1 : value.offset};
}

std::string read_text_file(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  // With an error code exists() does not throw; a path that cannot be examined counts as not
  // found.
  if (!std::filesystem::exists(path, error))
    throw BuildError(path.string() +
                     ": not found: a card folder holds card.txt and lines.txt; start one with "
                     "kypsnow-card new " +
                     folder.string());
  // One byte more than allowed is asked for, so that the size tells a file of exactly 65,536
  // bytes, which passes, from a longer one.
  const std::vector<std::uint8_t> bytes = read_file(path, kMostTextBytes + 1);
  if (bytes.size() > kMostTextBytes)
    throw BuildError(path.string() + ": longer than " + std::to_string(kMostTextBytes) +
                     " bytes, more than a card's text can be");
  return {bytes.begin(), bytes.end()};
}

void check_card_file(const CardFolder& card, const std::optional<std::string>& name, const TextPlace& at,
                     std::string_view what) {
  // No name means that the card keeps ours, so there is nothing to look for.
  if (!name) return;
  std::error_code error;
  const std::filesystem::path path = card.folder / *name;
  if (std::filesystem::is_regular_file(path, error)) return;
  throw BuildError(card.card_file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                   ": the " + std::string(what) + " '" + *name + "' is not a file in " +
                   card.folder.string() + ": put it there, or take the line out to keep ours");
}

}  // namespace

// Finds the known key with the smallest edit distance, ignoring case: "tunes" is one edit from
// "tune", while "pic" is four from "picture" and gets an empty answer. On a tie the earlier key
// stays, since only a smaller distance replaces it.
std::string nearest_key(std::string_view key, std::span<const std::string_view> known) {
  const std::string wanted = upper(key);
  std::string best;
  std::size_t best_distance = 3;  // at most two edits away
  for (const std::string_view candidate : known) {
    const std::string other = upper(candidate);
    // One row of the distance table is enough: after round i, row[j] is the number of edits from
    // the first i characters of `wanted` to the first j of `other`. It starts as j insertions into
    // nothing.
    std::vector<std::size_t> row(other.size() + 1);
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= wanted.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= other.size(); ++j) {
        // Saved before it is overwritten, because the next column needs the previous round's value
        // as its diagonal.
        const std::size_t above = row[j];
        // The cheapest of three: drop a character of `wanted`, add one of `other`, or go on from
        // the diagonal, free when the two characters match.
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (wanted[i - 1] == other[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    if (row.back() < best_distance) {
      best_distance = row.back();
      best = std::string(candidate);
    }
  }
  return best;
}

CardSettings parse_card_settings(std::string_view text, const std::string& file, Notes& notes) {
  SettingsReader reader(file, notes);
  for (const TextLine& line : split_lines(text)) {
    if (is_comment_or_blank(line.text)) continue;
    reader.take(read_entry(line, file));
  }
  // A text of nothing but comments gets here without an entry and fails for its missing letters.
  return reader.finish();
}

std::vector<CardText> parse_card_lines(std::string_view text, const std::string& file) {
  std::vector<CardText> lines;
  const std::vector<TextLine> all = split_lines(text);
  for (const TextLine& line : all) {
    if (is_comment_or_blank(line.text)) continue;
    // Tested before adding, so a full list is fine and only one more line is an error.
    if (lines.size() == kMostCardLines) {
      // Numbers start at 1, so number - 1 is this line's index in `all`. The count includes the
      // line itself: with three too many, `more` is 3 and the message speaks of the 2 after it.
      const auto more = std::count_if(all.begin() + (line.number - 1), all.end(),
                                      [](const TextLine& rest) { return !is_comment_or_blank(rest.text); });
      fail(file, line.number, trim(line.text).offset,
           "a card has room for " + std::to_string(kMostCardLines) + " lines; this is line " +
               std::to_string(kMostCardLines + 1) + ": take it out" +
               (more > 1 ? " and the " + std::to_string(more - 1) + " after it" : ""));
    }
    // The line number goes along because card_line_table() checks the text later and has to name
    // its place.
    lines.push_back({std::string(trim(line.text).text), line.number});
  }
  if (lines.empty())
    fail(file, 1, 0, "no lines: write the card's lines, one a line, up to " + std::to_string(kMostCardLines));
  return lines;
}

CardFolder read_card_folder(const std::filesystem::path& folder, Notes& notes) {
  std::error_code error;
  // Checked before the files, so that a mistyped folder is reported as such and not as a missing
  // card.txt.
  if (!std::filesystem::is_directory(folder, error))
    throw BuildError(folder.string() + ": " +
                     (std::filesystem::exists(folder, error) ? "not a folder" : "no such folder") +
                     "; a card is a folder: start one with kypsnow-card new " + folder.string());
  CardFolder card;
  card.folder = folder;
  card.card_file = (folder / kCardFileName).string();
  card.lines_file = (folder / kLinesFileName).string();
  card.settings = parse_card_settings(read_text_file(card.card_file, folder), card.card_file, notes);
  card.lines = parse_card_lines(read_text_file(card.lines_file, folder), card.lines_file);
  check_card_file(card, card.settings.picture, card.settings.picture_at, "picture");
  check_card_file(card, card.settings.tune, card.settings.tune_at, "tune");
  return card;
}

}  // namespace content
