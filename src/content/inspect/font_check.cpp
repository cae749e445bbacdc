/*
 * Checks that a font block is well formed and can show the demo's text lines. check_font() goes
 * from the header to the glyph sizes, to the block's length and at last to the lines, each step
 * relying on the ones before. line_columns() measures a line by the same glyph test that
 * check_line() uses to refuse characters.
 */
#include "inspect/font_check.h"

#include <string>

#include "assets/data_file_layout.h"
#include "common/memory_plan.h"
#include "format/build_error.h"
#include "format/numbers.h"
#include "text/line_table.h"

namespace content {

namespace layout = demo::data_file;

namespace {

bool has_glyph(char c, const FontSizes& font) {
  // The subtraction wraps within a byte, so one comparison covers both ends: the character just
  // below the first glyph becomes 255, which is not less than a count read from one byte.
  const auto glyph = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - demo::kFirstGlyphCharacter);
  return glyph < font.count;
}

// The half space is spelled out, so that it can be seen in the message.
std::string shown(std::string_view line) {
  std::string text;
  for (const char c : line) text += c == demo::kHalfSpace ? std::string("<half space>") : std::string(1, c);
  return text;
}

void check_line(std::size_t entry, std::string_view line, const FontSizes& font) {
  for (const char c : line) {
    if (c == demo::kHalfSpace || has_glyph(c, font)) continue;
    throw BuildError("font block: line " + std::to_string(entry) + " \"" + shown(line) +
                     "\" uses the character " + std::to_string(static_cast<std::uint8_t>(c)) +
                     ", which has no glyph among the font's " + std::to_string(font.count));
  }
  // Measured after the loop has accepted the characters, since line_columns() passes over one
  // without a glyph and would give too small a width.
  const int columns = line_columns(line, font);
  if (columns > kLineColumns) {
    throw BuildError("font block: line " + std::to_string(entry) + " \"" + shown(line) + "\" takes " +
                     std::to_string(columns) + " columns with " + std::to_string(font.width) +
                     "-pixel glyphs, more than the 320 of the text area");
  }
}

}  // namespace

// Reads the header without checking its length; the caller must have made sure that it is there,
// as check_font() does.
FontSizes font_sizes(std::span<const std::uint8_t> font) {
  return {font[layout::kFontWidthByte], font[layout::kFontHeightByte], font[layout::kFontCountByte]};
}

int line_columns(std::string_view line, const FontSizes& font) {
  int columns = 0;
  for (const char c : line) {
    if (c == '\0') break;
    if (c == demo::kHalfSpace) {
      // Half of an odd width is rounded down. With 14-pixel glyphs a half space and 22 glyphs take
      // 7 + 308 = 315 columns; 23 glyphs take 322, too many for 320.
      columns += font.width / 2;
    } else if (has_glyph(c, font)) {
      columns += font.width;
    }
  }
  return columns;
}

void check_font(std::span<const std::uint8_t> font,
                std::span<const std::string_view, demo::kLineCount> lines) {
  if (font.size() < layout::kFontHeaderSize) {
    throw BuildError("font block is " + std::to_string(font.size()) +
                     " bytes, shorter than its 9-byte header");
  }
  const FontSizes sizes = font_sizes(font);
  if (sizes.width > kMaxGlyphWidth || sizes.height > kMaxGlyphHeight) {
    throw BuildError("font block: glyphs of " + std::to_string(sizes.width) + " x " +
                     std::to_string(sizes.height) + " pixels; at most 14 x 20 fit the text lines");
  }
  // At the largest size a glyph takes 14 x 20 = 280 bytes, so 114 of them (31,920) fit the store
  // and 115 (32,200) do not.
  const std::size_t glyph_bytes = static_cast<std::size_t>(sizes.width) *
                                  static_cast<std::size_t>(sizes.height) *
                                  static_cast<std::size_t>(sizes.count);
  if (glyph_bytes > demo::kGlyphStoreSize) {
    throw BuildError("font block: " + std::to_string(sizes.count) + " glyphs of " +
                     std::to_string(sizes.width) + " x " + std::to_string(sizes.height) + " take " +
                     with_commas(glyph_bytes) + " bytes, more than the 32,000 of the glyph store");
  }
  // The length must match exactly: bytes left over behind the glyphs are refused as well as
  // missing ones.
  if (font.size() != layout::kFontHeaderSize + glyph_bytes) {
    throw BuildError("font block is " + with_commas(font.size()) + " bytes, but its header asks for 9 + " +
                     with_commas(glyph_bytes));
  }
  // Entries are counted from 0, and messages give that number.
  for (std::size_t entry = 0; entry < lines.size(); ++entry) check_line(entry, lines[entry], sizes);
}

}  // namespace content
