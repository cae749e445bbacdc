/*
 * Turns a typed line into the line table's 21 bytes in three steps: TypedLine holds the characters
 * without the blanks at the ends, shown_text maps them to the font's bytes, and centred_card_line
 * sets the result in the middle. What cannot be shown ends the work with BuildError at the first
 * such place. Milder remarks are gathered in LineNotes, whose flags carry over from one line to
 * the next when the caller passes the same object.
 */
#include "card/line_text.h"

#include <algorithm>

#include "card/nearest_glyph.h"
#include "format/build_error.h"
#include "format/listing.h"

namespace content {

namespace {

constexpr char kHalfSpace = '\x01';
constexpr char32_t kFirstGlyph = U' ';
constexpr char32_t kLastGlyph = U'^';
constexpr char32_t kStar = U'^';
constexpr char32_t kHandleMark = U'@';
// Names for messages the same characters as the range from kFirstGlyph to kLastGlyph, so the two
// have to change together.
constexpr std::string_view kGlyphsTheFontHas =
    "the blank, capitals, digits and ! \" # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \\ ] ^";

// A tab counts as a blank for trimming and between two @s, but one within the text is refused by
// glyph_of, since its code 9 lies below kFirstGlyph.
bool is_blank(char32_t code) { return code == U' ' || code == U'\t'; }

bool is_lower_case(char32_t code) { return code >= U'a' && code <= U'z'; }

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// With both ends given, std::equal also compares the lengths, so "BOB" does not match "BOBBY".
// Only a to z are folded.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upper_case(x) == upper_case(y); });
}

std::string what_to_write(const std::string& instead) {
  if (instead == " ") return "a blank";
  // The comma at the end belongs to the sentence refuse_character builds around this: write "^",
  // the font's star, instead.
  if (instead == "^") return "\"^\", the font's star,";
  return "\"" + instead + "\"";
}

[[noreturn]] void refuse_character(const TypedCharacter& character, const LineSource& where) {
  std::string message =
      place_of(where, character.column) + "the font has no glyph for " + character_name(character.code);
  if (const auto instead = nearest_glyph(character.code)) {
    message += "; write " + what_to_write(*instead) + " instead";
  } else {
    message += "; it has " + std::string(kGlyphsTheFontHas) + ": leave the character out";
  }
  throw BuildError(message);
}

void tell_once(bool& told, LineNotes& notes, const std::string& note) {
  if (told) return;
  told = true;
  notes.notes.push_back(note);
}

// The byte the font shows a typed character with.
char glyph_of(const TypedCharacter& character, const LineSource& where, LineNotes& notes) {
  const char32_t code = character.code;
  // This has to come before the range check: "a" is 97, above the last glyph's 94, and would be
  // refused there.
  if (is_lower_case(code)) {
    tell_once(notes.told_lower_case, notes,
              place_of(where, character.column) +
                  "lower-case letters are shown as capitals, the only letters the font has");
    return upper_case(static_cast<char>(code));
  }
  if (code == kStar) {
    tell_once(notes.told_star, notes,
              place_of(where, character.column) + "\"^\" is shown as a star, the card's ornament");
  }
  if (code < kFirstGlyph || code > kLastGlyph) refuse_character(character, where);
  return static_cast<char>(code);
}

std::string makers_named(std::span<const std::string> handles) {
  if (handles.empty()) return "the card names no makers";
  return "the card's makers are " + listed(handles);
}

[[noreturn]] void refuse_handle(std::string_view marked, int column, const LineSource& where,
                                std::span<const std::string> handles) {
  throw BuildError(place_of(where, column) + "\"" + std::string(marked) + "\" names none of the makers (" +
                   makers_named(handles) +
                   "); between two @s write a maker's handle, which is shown between two stars");
}

// A typed text and its characters, to be read from either end.
class TypedLine {
 public:
  // The end is trimmed first by dropping characters, the start by moving first_. A line of blanks
  // thus ends up with begin() and end() both 0. Only a view of the text is kept, so the text must
  // outlive this object.
  TypedLine(std::string_view text, const LineSource& where)
      : text_(text), characters_(typed_characters(text, where)) {
    while (!characters_.empty() && is_blank(characters_.back().code)) characters_.pop_back();
    while (first_ < characters_.size() && is_blank(characters_[first_].code)) ++first_;
  }

  [[nodiscard]] std::size_t begin() const { return first_; }
  [[nodiscard]] std::size_t end() const { return characters_.size(); }
  [[nodiscard]] const TypedCharacter& operator[](std::size_t i) const { return characters_[i]; }

  // The next "@" from `from` on, or end().
  [[nodiscard]] std::size_t next_mark(std::size_t from) const {
    for (std::size_t i = from; i < end(); ++i) {
      if (characters_[i].code == kHandleMark) return i;
    }
    return end();
  }

  // The text as typed from character `first` up to, not with, `last`.
  [[nodiscard]] std::string_view typed(std::size_t first, std::size_t last) const {
    // Positions count characters, but the text is cut by byte offsets, since a UTF-8 character may
    // take several bytes. The first position must be that of a character, while the last may be
    // end().
    const std::size_t from = characters_[first].byte;
    const std::size_t to = last < characters_.size() ? characters_[last].byte : text_.size();
    return text_.substr(from, to - from);
  }

  [[nodiscard]] bool has_blank(std::size_t first, std::size_t last) const {
    return std::any_of(characters_.begin() + static_cast<std::ptrdiff_t>(first),
                       characters_.begin() + static_cast<std::ptrdiff_t>(last),
                       [](const TypedCharacter& c) { return is_blank(c.code); });
  }

 private:
  std::string_view text_;
  std::vector<TypedCharacter> characters_;
  std::size_t first_ = 0;
};

bool is_handle(std::string_view word, std::span<const std::string> handles) {
  return std::any_of(handles.begin(), handles.end(),
                     [&](const std::string& handle) { return same_ignoring_case(word, handle); });
}

// The bytes the font shows a typed line with: a maker's handle between two
// stars where the line marks it with @s, every other character as its glyph.
std::string shown_text(const TypedLine& line, const LineSource& where, std::span<const std::string> handles,
                       LineNotes& notes) {
  std::string shown;
  std::size_t i = line.begin();
  while (i < line.end()) {
    if (line[i].code == kHandleMark) {
      // An @ is paired with the next one, if any. In "a @ b @bob@" the first pair holds " b ",
      // which is no handle and has blanks, so the first @ stays a plain sign; the second @ is then
      // tried afresh and, with the third, marks the handle.
      const std::size_t close = line.next_mark(i + 1);
      const bool marks_text = close < line.end() && close > i + 1;
      if (marks_text && is_handle(line.typed(i + 1, close), handles)) {
        shown += static_cast<char>(kStar);
        // The handle is shown from what was typed, so lower case in it is noted like any other.
        // The stars are added directly and cause no note about "^".
        for (std::size_t k = i + 1; k < close; ++k) shown += glyph_of(line[k], where, notes);
        shown += static_cast<char>(kStar);
        i = close + 1;
        continue;
      }
      // One word between two @s can only be meant as a handle.
      if (marks_text && !line.has_blank(i + 1, close)) {
        refuse_handle(line.typed(i, close + 1), line[i].column, where, handles);
      }
    }
    shown += glyph_of(line[i], where, notes);
    ++i;
  }
  return shown;
}

}  // namespace

CardLine card_line(std::string_view text, const LineSource& where, std::span<const std::string> handles,
                   LineNotes& notes) {
  const TypedLine line(text, where);
  const std::string shown = shown_text(line, where, handles, notes);
  // The length is taken after mapping, where each handle's two @s have become two stars. Checking
  // here lets the message name the place, which centred_card_line does not know.
  if (shown.size() > kCardLineCharacters) {
    const std::size_t over = shown.size() - kCardLineCharacters;
    throw BuildError(place_of(where, 1) + "line " + std::to_string(where.line) + " has " +
                     std::to_string(shown.size()) + " characters; 21 fit: shorten it by " +
                     std::to_string(over));
  }
  return centred_card_line(shown);
}

CardLine centred_card_line(std::string_view text) {
  if (text.size() > kCardLineCharacters) throw BuildError("a line of the table holds at most 21 characters");
  // Where the pen starts, in half glyphs, for the text's middle to fall on
  // the demo's own lines' middle; the bytes before the text that are left.
  const std::size_t halves = 23 - text.size();
  const std::size_t room = kCardLineCharacters - text.size();
  // The half space takes a byte of its own, so it counts against the room. With 18 characters
  // there are 5 halves: a half space and 2 blanks just fill the 3 bytes left. With 20, 3 halves
  // would need 2 bytes where 1 is left, so the text starts after one blank.
  const bool fits = halves / 2 + halves % 2 <= room;
  const bool half_space = fits && halves % 2 == 1;
  const std::size_t blanks = fits ? halves / 2 : room;

  CardLine line{};
  line.fill(' ');
  // Without this return an empty text, with its 23 halves, would get a half space as its first
  // byte instead of blanks only.
  if (text.empty()) return line;
  std::size_t at = 0;
  if (half_space) line[at++] = kHalfSpace;
  // The blanks are already there from the fill, so they are only stepped over; those after the
  // text stay in the same way.
  at += blanks;
  std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
  return line;
}

}  // namespace content
