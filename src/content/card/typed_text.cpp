/*
 * Turns UTF-8 text into code points that remember where they were typed, and words places and
 * characters for messages. typed_characters() walks the bytes: lead_of() tells from the first byte
 * how long a character is, decoded() joins and checks the rest, and a failure of either stops the
 * walk with a BuildError. character_name() goes the other way, from a code point to something a
 * reader can recognise.
 */
#include "card/typed_text.h"

#include <array>
#include <cstdio>
#include <optional>

#include "format/build_error.h"

namespace content {

namespace {

// Four digits are the least, not the most: 0xE9 gives U+00E9 and 0x1F600 gives U+1F600. The 16
// bytes hold even eight digits with the null.
std::string code_of(char32_t code) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(code));
  return text.data();
}

// Does no checking of its own; it expects a code point such as decoded() lets through. For example
// 0xE9 gives 0xC3 and 0xA9.
std::string utf8_of(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

bool is_control(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// How many bytes follow a UTF-8 lead byte, and the bits it gives; none for a
// byte that cannot begin a character.
struct Lead {
  int following = 0;
  char32_t bits = 0;
};

// 0x80 to 0xBF can only continue a character. 0xC0 and 0xC1 could begin nothing but overlong
// forms, and 0xF5 upwards would lie beyond U+10FFFF, so these are refused too.
std::optional<Lead> lead_of(unsigned char byte) {
  if (byte < 0x80) return Lead{0, byte};
  if (byte >= 0xC2 && byte < 0xE0) return Lead{1, byte & 0x1Fu};
  if (byte >= 0xE0 && byte < 0xF0) return Lead{2, byte & 0x0Fu};
  if (byte >= 0xF0 && byte < 0xF5) return Lead{3, byte & 0x07u};
  return std::nullopt;
}

// The code a character's bytes give, or none when they are not the shortest
// UTF-8 form of a code point.
std::optional<char32_t> decoded(std::string_view utf8, std::size_t at, const Lead& lead) {
  // The last byte needed is at + following, which must lie inside the text; a character cut off by
  // the end of the text gives none.
  if (at + static_cast<std::size_t>(lead.following) >= utf8.size() && lead.following > 0) return std::nullopt;
  char32_t code = lead.bits;
  for (int i = 1; i <= lead.following; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[at + static_cast<std::size_t>(i)]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    // Each following byte adds six bits: 0xC3 0xA9 starts from 3 and gives 3 x 64 + 0x29 = 0xE9.
    code = (code << 6) | (byte & 0x3Fu);
  }
  constexpr std::array<char32_t, 4> kLeast = {0, 0x80, 0x800, 0x10000};
  // The least code for each number of following bytes rules out longer forms than needed: 0xE0
  // 0x80 0x80 gives 0, below 0x800.
  if (code < kLeast[static_cast<std::size_t>(lead.following)]) return std::nullopt;
  // The lead byte 0xF4 can still reach past U+10FFFF, and surrogate halves are not characters, so
  // both need this test.
  if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return std::nullopt;
  return code;
}

// Characters that show nothing or little by themselves, by name.
std::optional<std::string> unseen_name(char32_t code) {
  switch (code) {
    case U'\t':
      return "a tab";
    case U' ':
      return "a blank";
    case 0xA0:
      return "a no-break space";
    case 0xAD:
      return "a soft hyphen";
    case 0x200B:
      return "a zero-width space";
    case 0xFEFF:
      return "a byte order mark";
    default:
      break;
  }
  if (code >= 0x2000 && code <= 0x200A) return "a typographic space";
  if (code >= 0x300 && code < 0x370) return "a combining accent";
  // Comes after the switch, so that a tab keeps its own name although it is a control character
  // too.
  if (is_control(code)) return "a control character";
  return std::nullopt;
}

}  // namespace

std::string place_of(const LineSource& where, int column) {
  return where.file + ":" + std::to_string(where.line) + ":" + std::to_string(column) + ": ";
}

std::vector<TypedCharacter> typed_characters(std::string_view utf8, const LineSource& where) {
  std::vector<TypedCharacter> characters;
  std::size_t at = 0;
  while (at < utf8.size()) {
    // Columns count characters, not bytes: after "é", which takes two bytes, the next character
    // has column 2 and byte 2.
    const int column = static_cast<int>(characters.size()) + 1;
    const auto lead = lead_of(static_cast<unsigned char>(utf8[at]));
    const auto code = lead ? decoded(utf8, at, *lead) : std::nullopt;
    if (!code) {
      throw BuildError(place_of(where, column) +
                       "these bytes are not UTF-8 text; save the file as UTF-8 (plain text)");
    }
    characters.push_back({*code, column, at});
    at += 1 + static_cast<std::size_t>(lead->following);
  }
  return characters;
}

std::string character_name(char32_t code) {
  // Answered before unseen_name(), which knows the blank as well, so that an ordinary blank is
  // named without its code.
  if (code == U' ') return "a blank";
  if (const auto name = unseen_name(code)) return *name + " (" + code_of(code) + ")";
  if (code < 0x80) return "\"" + utf8_of(code) + "\"";
  return "\"" + utf8_of(code) + "\" (" + code_of(code) + ")";
}

}  // namespace content
