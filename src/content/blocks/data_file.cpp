#include "blocks/data_file.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "assets/card.h"
#include "assets/data_file_layout.h"
#include "blocks/font_block.h"
#include "blocks/mod_block.h"
#include "blocks/palette_block.h"
#include "blocks/picture_block.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "format/numbers.h"
#include "inspect/font_check.h"
#include "text/line_table.h"

namespace content {

namespace layout = demo::data_file;

namespace {

void check_room(const char* block, std::size_t size, std::size_t limit, const char* reason) {
  if (size <= limit) return;
  throw BuildError(std::string(block) + " block is " + with_commas(size) + " bytes, " +
                   with_commas(size - limit) + " more than the " + with_commas(limit) + " " + reason);
}

void check_palette(const std::vector<std::uint8_t>& palette) {
  if (palette.size() != layout::kPaletteSize) {
    throw BuildError("palette block is " + with_commas(palette.size()) + " bytes; it must be exactly 768");
  }
  const auto high = std::find_if(palette.begin(), palette.end(), [](std::uint8_t v) { return v > 63; });
  if (high != palette.end()) {
    const auto at = static_cast<std::size_t>(high - palette.begin());
    throw BuildError("palette block: colour " + std::to_string(at / 3) + " has the value " +
                     std::to_string(*high) + ", above 63");
  }
}

void check_picture(const std::vector<std::uint8_t>& picture) {
  check_room("picture", picture.size(), layout::kPictureBytesRead, "bytes that the picture loader reads");
  if (picture.size() < layout::kPictureHeaderSize) {
    throw BuildError("picture block is " + with_commas(picture.size()) + " bytes, shorter than its " +
                     with_commas(layout::kPictureHeaderSize) + "-byte header");
  }
}

// The card part as the demo reads it; BuildError when the demo would not.
std::unique_ptr<demo::CardState> read_card_part(const std::vector<std::uint8_t>& part) {
  auto card = std::make_unique<demo::CardState>();
  if (part.empty()) return card;
  check_room("card", part.size(), demo::card_layout::kCardMostBytes, "bytes a card part can have");
  if (const char* problem = demo::read_card(part, *card)) {
    throw BuildError(std::string("card part: ") + problem + "; the demo would run without it");
  }
  return card;
}

// The lines the demo shows: the card's when it has them.
std::array<std::string_view, demo::kLineCount> shown_lines(const demo::CardState& card) {
  std::array<std::string_view, demo::kLineCount> lines = demo::kLineTable;
  if (card.has(demo::card_layout::kCardHasLines)) {
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = card.line(i);
  }
  return lines;
}

void place(std::vector<std::uint8_t>& file, std::uint32_t position, const std::vector<std::uint8_t>& block) {
  if (file.size() < position + block.size()) file.resize(position + block.size(), 0);
  std::copy(block.begin(), block.end(), file.begin() + position);
}

}  // namespace

Blocks build_blocks(const std::filesystem::path& data_dir) {
  const std::filesystem::path glyphs = data_dir / "font" / "glyphs.txt";
  const std::vector<std::uint8_t> art = read_file(glyphs);
  return {build_mod_block(data_dir),
          build_font_block(std::string_view(reinterpret_cast<const char*>(art.data()), art.size()),
                           glyphs.string()),
          build_palette_block(),
          build_picture_block(),
          {}};
}

std::vector<std::uint8_t> assemble_data_file(const Blocks& blocks) {
  check_room("MOD", blocks.mod.size(), layout::kModBlockLimit, "bytes up to the font block at 54,834");
  check_room("font", blocks.font.size(), layout::kFontBlockLimit, "bytes up to the palette block at 72,513");
  const auto card = read_card_part(blocks.card);
  check_font(blocks.font, shown_lines(*card));
  check_palette(blocks.palette);
  check_picture(blocks.picture);

  std::vector<std::uint8_t> file(layout::kPictureBlockPosition, 0);
  place(file, layout::kModBlockPosition, blocks.mod);
  place(file, layout::kFontBlockPosition, blocks.font);
  place(file, layout::kPaletteBlockPosition, blocks.palette);
  place(file, layout::kPictureBlockPosition, blocks.picture);
  if (!blocks.card.empty()) place(file, demo::card_layout::kCardPosition, blocks.card);
  return file;
}

}  // namespace content
