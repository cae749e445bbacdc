#include <algorithm>

#include "text/line_table.h"
#include "text/text.h"

namespace demo {

void draw_glyph(const TextState& text, machine::Platform& platform, const MemoryPlan& memory,
                std::uint8_t glyph, std::uint16_t pen) {
  const FontHeader& font = text.font;
  const std::uint32_t first = std::uint32_t{glyph} * font.glyph_size;
  if (first + font.glyph_size > memory.glyph_store.size) return;
  const std::uint16_t pen_row = pen / kTextColumns;
  const std::uint16_t pen_column = pen % kTextColumns;
  if (pen_row >= kTextRows) return;
  const int rows = std::min<int>(font.glyph_height, kTextRows - pen_row);
  const int columns = std::min<int>(font.glyph_width, kTextColumns - pen_column);

  const auto glyphs = platform.memory().span(memory.glyph_store.address, memory.glyph_store.size);
  const auto buffer = text_line_buffer(platform, memory);
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* source = glyphs.data() + first + static_cast<std::uint32_t>(row * font.glyph_width);
    std::uint8_t* target = buffer.data() + pen + row * kTextColumns;
    for (int column = 0; column < columns; ++column) {
      target[column] = static_cast<std::uint8_t>(source[column] + text.text_base_colour);
    }
  }
}

// Characters whose pen has gone past the end of the line's row are not
// drawn: a line too wide for the text area is cut at its right edge.
void draw_text_line(const TextState& text, machine::Platform& platform, const MemoryPlan& memory,
                    std::string_view line, std::uint16_t pen) {
  const std::uint32_t row_end = (std::uint32_t{pen} / kTextColumns + 1) * kTextColumns;
  std::uint32_t at = pen;
  for (const char c : line) {
    if (c == '\0') return;
    if (c == kHalfSpace) {
      at += text.font.glyph_width / 2u;
      continue;
    }
    const auto glyph = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - kFirstGlyphCharacter);
    if (glyph >= text.font.glyph_count) continue;
    if (at < row_end) draw_glyph(text, platform, memory, glyph, static_cast<std::uint16_t>(at));
    at += text.font.glyph_width;
  }
}

void render_next_line(TextState& text, machine::Platform& platform, const MemoryPlan& memory) {
  const auto buffer = text_line_buffer(platform, memory);
  std::fill(buffer.begin(), buffer.end(), text.text_base_colour);
  draw_text_line(text, platform, memory, text.lines[text.line_cursor], 0);
  text.line_cursor = static_cast<std::uint16_t>((text.line_cursor + 1) % kLineCount);
}

}  // namespace demo
