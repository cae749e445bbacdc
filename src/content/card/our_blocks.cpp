/*
 * Takes the demo's data file apart into its blocks and turns a picture block back into an image.
 * blocks_of_data_file() first has the file's shape checked, then cuts the tune, font, palette and
 * picture from their fixed positions, trimming the tune and font to the sizes their own contents
 * give. read_our_blocks() is the same for a file on disk. picture_of_block() works on a picture
 * block alone and needs none of the other steps.
 */
#include "card/our_blocks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assets/card_layout.h"
#include "assets/data_file_layout.h"
#include "assets/picture.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "format/numbers.h"
#include "tune/mod_check.h"

namespace content {

namespace {

namespace layout = demo::data_file;

constexpr std::string_view kFontTag = "VGACHR";

// subspan() does not check its range, so the caller must know that from + count lies within the
// bytes; check_shape() has to run before the slices of a data file.
std::vector<std::uint8_t> slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
  const auto part = bytes.subspan(from, count);
  return {part.begin(), part.end()};
}

// The size is compared first, so a file too short to hold the tag gives false without being read
// past its end. The tag's chars are cast because a plain char may be signed and would then compare
// unequal to a byte above 127.
bool has_card_tag(std::span<const std::uint8_t> data_file) {
  const std::size_t at = demo::card_layout::kCardPosition;
  const std::size_t size = sizeof demo::card_layout::kCardTag;
  return data_file.size() >= at + size &&
         std::equal(data_file.begin() + static_cast<std::ptrdiff_t>(at),
                    data_file.begin() + static_cast<std::ptrdiff_t>(at + size),
                    std::begin(demo::card_layout::kCardTag),
                    [](std::uint8_t byte, char tag) { return byte == static_cast<std::uint8_t>(tag); });
}

void check_shape(std::span<const std::uint8_t> data_file, std::string_view name) {
  const std::string file(name);
  // The tag is looked for before the size, so that a card gets the message that says what it is
  // and not one about its length.
  if (has_card_tag(data_file))
    throw BuildError(file + " is someone's card, not the demo's own data file: name kypsnow.dat with --data");
  if (data_file.size() <= layout::kPictureBlockPosition + layout::kPictureHeaderSize ||
      data_file.size() > kDataFileWithoutCardMostBytes)
    throw BuildError(file + " is " + with_commas(data_file.size()) +
                     " bytes, so it is not the demo's own data file (which holds its picture from byte " +
                     with_commas(layout::kPictureBlockPosition) + ", in at most " +
                     with_commas(kDataFileWithoutCardMostBytes) + " bytes): name kypsnow.dat with --data");
}

std::vector<std::uint8_t> font_of(std::span<const std::uint8_t> data_file, std::string_view name) {
  const auto header = data_file.subspan(layout::kFontBlockPosition, layout::kFontHeaderSize);
  if (!std::equal(kFontTag.begin(), kFontTag.end(), header.begin()))
    throw BuildError(std::string(name) + ": no font at byte " + with_commas(layout::kFontBlockPosition) +
                     " (it does not begin with VGACHR)");
  // Starting from a size_t keeps the product in that type. Three header bytes give at most 255 x
  // 255 x 255 = 16,581,375, which cannot overflow, and the limit below is tested before anything
  // is cut by this size.
  const std::size_t size = layout::kFontHeaderSize + std::size_t{header[layout::kFontWidthByte]} *
                                                         header[layout::kFontHeightByte] *
                                                         header[layout::kFontCountByte];
  if (size > layout::kFontBlockLimit)
    throw BuildError(std::string(name) + ": its font's glyphs run past the palette at byte " +
                     with_commas(layout::kPaletteBlockPosition));
  return slice(data_file, layout::kFontBlockPosition, size);
}

}  // namespace

Blocks blocks_of_data_file(std::span<const std::uint8_t> data_file, std::string_view name) {
  check_shape(data_file, name);
  Blocks blocks;
  blocks.mod = slice(data_file, layout::kModBlockPosition, layout::kModBlockLimit);
  // The slice takes the whole room set aside for the tune; check_tune() reads the module's real
  // length from it, and the resize drops what lies behind.
  blocks.mod.resize(tune::check_tune(blocks.mod, name).module_size);
  blocks.font = font_of(data_file, name);
  blocks.palette = slice(data_file, layout::kPaletteBlockPosition, layout::kPaletteSize);
  // The picture block has no length of its own here: it runs to the end of the file. check_shape()
  // has made sure that more than its header is there.
  blocks.picture =
      slice(data_file, layout::kPictureBlockPosition, data_file.size() - layout::kPictureBlockPosition);
  return blocks;
}

Blocks read_our_blocks(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path, kDataFileMostBytes);
  return blocks_of_data_file(bytes, path.string());
}

IndexedImage picture_of_block(std::span<const std::uint8_t> block) {
  // The load buffer as the demo fills it: the block, and zeros behind it.
  std::vector<std::uint8_t> loaded(layout::kPictureBytesRead, 0);
  // The smaller of the two sizes is copied, so a short block keeps its zeros behind it and bytes
  // beyond the load buffer are ignored.
  std::copy_n(block.begin(), std::min<std::size_t>(block.size(), loaded.size()), loaded.begin());
  std::vector<std::uint8_t> buffer(65'536, 0);
  demo::decode_picture(loaded, buffer);
  IndexedImage picture(demo::kPictureRowBytes, demo::kPictureShownRows);
  // The palette is taken from the padded copy and not from the block, so a block that ends before
  // its palette reads zeros.
  std::copy_n(loaded.begin() + demo::kPicturePaletteOffset, picture.palette.size(), picture.palette.begin());
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x)
      picture.set(x, y, buffer[static_cast<std::size_t>(y * demo::kPictureRowBytes + x)]);
  }
  return picture;
}

}  // namespace content
