#include "card/card_poster.h"

#include <algorithm>
#include <array>
#include <string>

#include "blocks/font_block.h"
#include "format/build_error.h"
#include "picture/closing_scene.h"
#include "picture/indexed_png_writer.h"
#include "png/png_writer.h"
#include "shell/start_up.h"
#include "text/line_table.h"
#include "text/text.h"

namespace content {

namespace {

// The font block: "VGACHR", the glyphs' width, height and count, the glyphs.
constexpr std::size_t kGlyphsAt = 9;
// The letters four times the font's size, 8 pixels apart, their tops on
// row 40: where the demo's logo turns.
constexpr int kLetterScale = 4;
constexpr int kLetterGap = 8;
constexpr int kLettersTop = 40;
constexpr int kTextTop = demo::kTextAreaOnScreen / demo::kTextColumns;
constexpr std::uint8_t kSky = 0;
// Each logo letter's wall and cap colours, as block_letters gives them.
constexpr std::array<std::array<std::uint8_t, 2>, 3> kLetterColours = {{{67, 68}, {77, 78}, {87, 88}}};

struct Font {
  int width = 0;
  int height = 0;
  int count = 0;
  const std::uint8_t* glyphs = nullptr;

  // The glyph pixel's shade, 0 (background) to 7; 0 outside the font.
  [[nodiscard]] std::uint8_t shade(char c, int x, int y) const {
    const int glyph = static_cast<unsigned char>(c) - demo::kFirstGlyphCharacter;
    if (glyph < 0 || glyph >= count) return 0;
    return glyphs[static_cast<std::size_t>((glyph * height + y) * width + x)];
  }
};

Font font_of(const Blocks& blocks) {
  const std::vector<std::uint8_t>& block = blocks.font;
  if (block.size() < kGlyphsAt) throw BuildError("the font block is cut short");
  const Font font{block[6], block[7], block[8], block.data() + kGlyphsAt};
  if (block.size() < kGlyphsAt + static_cast<std::size_t>(font.width * font.height * font.count))
    throw BuildError("the font block is cut short");
  return font;
}

void draw_letters(IndexedImage& poster, const Font& font, std::string_view letters) {
  const int letter_width = font.width * kLetterScale;
  const int all = static_cast<int>(letters.size()) * (letter_width + kLetterGap) - kLetterGap;
  const int left = (poster.width() - all) / 2;
  for (std::size_t i = 0; i < letters.size() && i < kLetterColours.size(); ++i) {
    const int x0 = left + static_cast<int>(i) * (letter_width + kLetterGap);
    for (int y = 0; y < font.height; ++y) {
      for (int x = 0; x < font.width; ++x) {
        const std::uint8_t shade = font.shade(letters[i], x, y);
        if (shade == kShadeBackground) continue;
        // The outline and the strokes' lower edges as the wall, the rest as the cap.
        const std::uint8_t colour = kLetterColours[i][shade <= kShadeEdge ? 0 : 1];
        poster.fill_rect(x0 + x * kLetterScale, kLettersTop + y * kLetterScale, x0 + (x + 1) * kLetterScale,
                         kLettersTop + (y + 1) * kLetterScale, colour);
      }
    }
  }
}

// As the demo's text band shows a line once it has faded in: glyph pixel v
// in colour 176 + v, the pen moved half a glyph by a half space.
void draw_line(IndexedImage& poster, const Font& font, const CardLine& line) {
  poster.fill_rect(0, kTextTop, poster.width(), kTextTop + font.height, demo::kTextBaseColour);
  int pen = 0;
  for (const char c : line) {
    if (c == '\0') break;
    if (c == demo::kHalfSpace) {
      pen += font.width / 2;
      continue;
    }
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < font.width && pen + x < poster.width(); ++x)
        poster.set(pen + x, kTextTop + y,
                   static_cast<std::uint8_t>(demo::kTextBaseColour + font.shade(c, x, y)));
    pen += font.width;
  }
}

}  // namespace

IndexedImage card_poster(const Blocks& blocks, std::string_view letters, const CardLine& first_line) {
  IndexedImage poster(kSceneWidth, kSceneHeight);
  if (blocks.palette.size() < poster.palette.size()) throw BuildError("the palette block is cut short");
  std::copy_n(blocks.palette.begin(), poster.palette.size(), poster.palette.begin());
  poster.fill_rect(0, 0, kSceneWidth, kSceneHeight, kSky);
  const Font font = font_of(blocks);
  draw_letters(poster, font, letters);
  draw_line(poster, font, first_line);
  return poster;
}

std::vector<std::uint8_t> card_poster_png(const Blocks& blocks, std::string_view letters,
                                          const CardLine& first_line) {
  std::string error;
  std::vector<std::uint8_t> png =
      files::indexed_png_bytes(palette_image_of(card_poster(blocks, letters, first_line)), error);
  if (png.empty()) throw BuildError("cannot make the card's poster: " + error);
  return png;
}

}  // namespace content
