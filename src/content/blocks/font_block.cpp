/*
 * Turns drawings of glyphs in a text into the bytes of the font block, in two passes. A reader
 * first checks and collects the drawings, so that a malformed one ends in an error before a byte
 * is built. Then each pixel of a cell gets its shade from the ink at and around it. The collected
 * rows are views into the caller's text, which has to stay alive until the block is done.
 */
#include "blocks/font_block.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "format/build_error.h"

namespace content {

namespace {

using GlyphArt = std::array<std::string_view, kArtRows>;

// Where the drawing sits in its cell: one pixel in from the top left, so that
// the outline fits around it and the shadow below and to the right.
constexpr int kArtLeft = 1;
// With 11 columns and 16 rows this leaves two columns to the right and three rows below; outline
// and shadow together reach two pixels that way.
constexpr int kArtTop = 1;

// Goes through the text once, front to back, and never rewinds, so one reader serves one
// read_all().
class ArtReader {
 public:
  ArtReader(std::string_view text, std::string_view source) : text_(text), source_(source) {}

  std::vector<GlyphArt> read_all() {
    std::vector<GlyphArt> glyphs;
    while (auto line = next_content_line()) {
      // The count of glyphs read so far gives the next character, so a gap, a repeat and a wrong
      // order all fail the same test: after 33 glyphs, 32 + 33 = 65 asks for "A".
      const char expected = static_cast<char>(kFirstCharacter + static_cast<int>(glyphs.size()));
      if (character_named(*line) != expected) {
        fail("expected \"glyph " + name_of(expected) + "\", found \"" + std::string(*line) + "\"");
      }
      glyphs.push_back(read_rows());
    }
    return glyphs;
  }

 private:
  static std::string name_of(char c) { return c == ' ' ? "space" : std::string(1, c); }

  static int character_named(std::string_view line) {
    constexpr std::string_view kPrefix = "glyph ";
    if (!line.starts_with(kPrefix)) return -1;
    const std::string_view name = line.substr(kPrefix.size());
    if (name == "space") return ' ';
    return name.size() == 1 ? name[0] : -1;
  }

  // Takes lines as they come, unlike the search for a "glyph" line: a blank or a comment inside a
  // drawing is an error.
  GlyphArt read_rows() {
    GlyphArt art;
    for (auto& row : art) {
      const auto line = next_line();
      if (!line) fail("the drawing ends before its 16 rows");
      if (line->size() != kArtColumns || line->find_first_not_of("#.") != std::string_view::npos) {
        fail("a glyph row must be 11 characters of \"#\" and \".\"");
      }
      row = *line;
    }
    return art;
  }

  std::optional<std::string_view> next_line() {
    if (position_ >= text_.size()) return std::nullopt;
    // A last line without a line end gives npos, which min() turns into the text's size; position_
    // then ends one past it, which the test above takes as the end.
    const std::size_t end = std::min(text_.find('\n', position_), text_.size());
    std::string_view line = text_.substr(position_, end - position_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    position_ = end + 1;
    ++line_number_;
    return line;
  }

  std::optional<std::string_view> next_content_line() {
    while (auto line = next_line()) {
      if (!line->empty() && !line->starts_with(';')) return line;
    }
    return std::nullopt;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw BuildError("font: " + std::string(source_) + " line " + std::to_string(line_number_) + ": " + what);
  }

  std::string_view text_;
  std::string_view source_;
  std::size_t position_ = 0;
  int line_number_ = 0;
};

// Takes cell coordinates and answers false outside the drawing, so that callers can ask about
// neighbours beyond its edge.
bool ink(const GlyphArt& art, int x, int y) {
  const int column = x - kArtLeft;
  const int row = y - kArtTop;
  if (column < 0 || column >= kArtColumns || row < 0 || row >= kArtRows) return false;
  return art[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#';
}

bool touches_ink(const GlyphArt& art, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (ink(art, x + dx, y + dy)) return true;
    }
  }
  return false;
}

// Lit from the top left: the edges facing the light are bright, those facing
// away dark, and the face of the stroke runs from light at the top to deep
// at the bottom, as on frosted glass.
std::uint8_t shade_of(const GlyphArt& art, int x, int y) {
  if (ink(art, x, y)) {
    // The bright edge is tested first, so a stroke one pixel wide, which has both edges, comes out
    // light.
    if (!ink(art, x - 1, y) || !ink(art, x, y - 1)) return kShadeLight;
    if (!ink(art, x + 1, y) || !ink(art, x, y + 1)) return kShadeEdge;
    const int steps = kShadeHigh - kShadeLow + 1;
    // Whole division makes four bands of four rows: rows 0 to 3 give 6, rows 12 to 15 give 3.
    return static_cast<std::uint8_t>(kShadeHigh - (y - kArtTop) * steps / kArtRows);
  }
  // The second test is the outline moved one pixel right and down: ink at column 5 outlines
  // columns 4 to 6 and shadows 5 to 7.
  if (touches_ink(art, x, y) || touches_ink(art, x - 1, y - 1)) return kShadeOutline;
  return kShadeBackground;
}

}  // namespace

std::vector<std::uint8_t> build_font_block(std::string_view glyph_art, std::string_view source) {
  const std::vector<GlyphArt> glyphs = ArtReader(glyph_art, source).read_all();
  if (glyphs.empty() || glyphs.size() > 255) {
    throw BuildError("font: " + std::string(source) + " holds " + std::to_string(glyphs.size()) +
                     " glyphs; a font has 1 to 255");
  }
  // One byte holds the glyph count, hence the limit of 255 above. Each glyph adds 14 * 20 = 280
  // bytes, row by row, behind these nine.
  std::vector<std::uint8_t> block = {
      'V', 'G', 'A', 'C', 'H', 'R', kGlyphWidth, kGlyphHeight, static_cast<std::uint8_t>(glyphs.size())};
  for (const GlyphArt& art : glyphs) {
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) block.push_back(shade_of(art, x, y));
    }
  }
  return block;
}

}  // namespace content
