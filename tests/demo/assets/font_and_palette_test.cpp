/*
 * These tests run demo::load_font_and_palette against data files built in memory and check what it
 * leaves in the glyph store, the font fields and the base palette. data_file() lays out the bytes,
 * and a test may cut them short before Loaded writes them to a temporary file. Loaded's
 * constructor marks the destination memory, makes the call and keeps the exit code if the program
 * ended, so each test only inspects the result. The last test needs a missing file and therefore
 * drives a TextRig itself.
 */
#include "assets/font_and_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "assets/data_file_layout.h"
#include "support/temp_data_file.h"
#include "support/text_rig.h"

namespace {

namespace layout = demo::data_file;

// Differs from all bytes the test files hold: glyph bytes are 0 to 7 and palette bytes reach at
// most 63 + 100 = 163, so a remaining 0xEE (238) means nothing was written there.
constexpr std::uint8_t kUntouched = 0xEE;

// A data file with a font header of `count` glyphs of width x height, then
// `glyph_bytes` bytes of glyph data (byte i holding i mod 8), and a palette
// whose bytes run from `palette_offset` on.
std::vector<std::uint8_t> data_file(std::uint8_t width, std::uint8_t height, std::uint8_t count,
                                    std::size_t glyph_bytes, std::uint8_t palette_offset = 0) {
  // A font larger than its block runs on over the palette and picture.
  const std::size_t glyphs = layout::kFontBlockPosition + layout::kFontHeaderSize;
  // The lower bound keeps room for the whole palette however small the font is, since the palette
  // loop below writes without a size check.
  std::vector<std::uint8_t> file(std::max<std::size_t>(layout::kPictureBlockPosition, glyphs + glyph_bytes),
                                 0);
  const std::uint8_t header[] = {'V', 'G', 'A', 'C', 'H', 'R', width, height, count};
  std::copy(std::begin(header), std::end(header), file.begin() + layout::kFontBlockPosition);
  for (std::size_t i = 0; i < glyph_bytes; ++i) {
    file[glyphs + i] = static_cast<std::uint8_t>(i % 8);
  }
  // Runs after the glyph loop, so where a large font overlaps the palette block the palette bytes
  // win. With an offset of 100, byte 0 becomes 100 % 64 + 100 = 136.
  for (std::size_t i = 0; i < layout::kPaletteSize; ++i) {
    file[layout::kPaletteBlockPosition + i] =
        static_cast<std::uint8_t>((i + palette_offset) % 64 + palette_offset);
  }
  return file;
}

struct Loaded {
  explicit Loaded(const std::vector<std::uint8_t>& bytes) : file(bytes), rig(file.lookup()) {
    auto store = rig.memory.glyph_store.bytes(rig.machine.pc.memory);
    std::fill(store.begin(), store.end(), kUntouched);
    auto after = rig.line_buffer();
    std::fill(after.begin(), after.end(), kUntouched);
    rig.text.base_palette.fill(kUntouched);
    // ProgramExit has to be caught here: if it left the constructor, there would be no object
    // whose memory and console a test could examine.
    try {
      demo::load_font_and_palette(rig.machine.platform, rig.memory, rig.text.font, rig.text.base_palette);
    } catch (const machine::ProgramExit& end) {
      exit_code = end.code;
    }
  }
  [[nodiscard]] std::size_t store_bytes_untouched() {
    const auto store = rig.glyph_store();
    return static_cast<std::size_t>(std::count(store.begin(), store.end(), kUntouched));
  }
  [[nodiscard]] bool area_after_store_untouched() {
    const auto after = rig.line_buffer();
    return std::all_of(after.begin(), after.end(), [](auto v) { return v == kUntouched; });
  }

  // Declared before rig because members are initialised in this order and rig takes its lookup
  // from file. Destruction runs in reverse, so the file outlives the rig.
  test::TempDataFile file;
  test::TextRig rig;
  // Empty when the load returned normally. EXPECT_FALSE on it tests for the absence of a code, so
  // even an exit with code 0 would fail.
  std::optional<int> exit_code;
};

TEST(LoadFontAndPaletteTest, ReadsThePaletteByteForByteAndTheGlyphsIntoTheStore) {
  Loaded loaded(data_file(14, 20, 59, 14 * 20 * 59, /*palette_offset=*/100));
  EXPECT_FALSE(loaded.exit_code);
  EXPECT_EQ(loaded.rig.text.font.glyph_size, 280);
  EXPECT_EQ(loaded.rig.text.font.glyph_count, 59);
  EXPECT_EQ(loaded.rig.text.base_palette[0], 100 % 64 + 100) << "values above 63 are not checked";
  EXPECT_EQ(loaded.store_bytes_untouched(), 32'000u - 14 * 20 * 59);
  // With glyphs of 280 bytes, index 281 is the second byte of the second glyph and holds 1.
  EXPECT_EQ(loaded.rig.glyph_store()[281], 281 % 8);
  EXPECT_EQ(loaded.rig.machine.pc.files.open_count(), 0) << "both opens are closed";
}

TEST(LoadFontAndPaletteTest, AFontBlockThatEndsWhereThePaletteBeginsIsReadWhole) {
  // 10 x 19 x 93 is 17,670 bytes. The last glyph byte is 17,669 % 8 = 5, and the first palette
  // byte is 1 % 64 + 1 = 2.
  Loaded loaded(data_file(10, 19, 93, 17'670, /*palette_offset=*/1));
  EXPECT_FALSE(loaded.exit_code);
  EXPECT_EQ(loaded.store_bytes_untouched(), 32'000u - 17'670);
  EXPECT_EQ(loaded.rig.glyph_store()[17'669], 17'669 % 8);
  EXPECT_EQ(loaded.rig.text.base_palette[0], 2) << "the palette follows the glyphs directly";
}

TEST(LoadFontAndPaletteTest, AFontThatFillsTheGlyphStoreExactlyIsRead) {
  Loaded loaded(data_file(10, 20, 160, 32'000));
  EXPECT_FALSE(loaded.exit_code);
  // Part of this font is overlaid by palette bytes, but with offset 0 those stay below 64 and
  // still count as written.
  EXPECT_EQ(loaded.store_bytes_untouched(), 0u);
  EXPECT_TRUE(loaded.area_after_store_untouched());
}

TEST(LoadFontAndPaletteTest, AFontLargerThanTheGlyphStoreEndsTheProgramWithTheFileError) {
  // 14 x 20 x 115 is 32,200 bytes; 255 x 255 x 255 would wrap round to
  // 31,775 in 16 bits and seem to fit.
  for (const auto& [w, h, n] :
       {std::tuple{14, 20, 115}, std::tuple{255, 255, 255}, std::tuple{255, 255, 1}}) {
    // With 40,000 glyph bytes in the file, the 32,200-byte font is fully present, so its rejection
    // comes from the store's size and not from a short file.
    Loaded loaded(data_file(static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(h),
                            static_cast<std::uint8_t>(n), 40'000));
    EXPECT_EQ(loaded.exit_code, demo::kFileErrorExitCode) << w << "x" << h << "x" << n;
    EXPECT_EQ(loaded.rig.machine.console, "File Error.  Program Aborted.\r\n");
    EXPECT_EQ(loaded.store_bytes_untouched(), 32'000u) << "nothing read";
    EXPECT_TRUE(loaded.area_after_store_untouched());
    EXPECT_EQ(loaded.rig.machine.pc.files.open_count(), 0);
  }
}

TEST(LoadFontAndPaletteTest, AFileThatEndsBeforeThePaletteEndsTheProgramWithTheFileError) {
  const std::size_t sizes[] = {
      0,
      100,                                    // the tune's block only
      layout::kFontBlockPosition + 5,         // inside the font header
      layout::kFontBlockPosition + 9 + 1000,  // inside the glyphs
      layout::kPaletteBlockPosition + 767,    // one palette byte short
  };
  for (const std::size_t size : sizes) {
    auto bytes = data_file(14, 20, 59, 16'520);
    bytes.resize(size);
    Loaded loaded(bytes);
    EXPECT_EQ(loaded.exit_code, demo::kFileErrorExitCode) << size;
    EXPECT_EQ(loaded.rig.machine.console, "File Error.  Program Aborted.\r\n") << size;
    EXPECT_EQ(loaded.rig.machine.pc.files.open_count(), 0) << size;
    // Unlike the oversized fonts, these cases make no claim about the store itself, because glyphs
    // may have been read before the file ran out.
    EXPECT_TRUE(loaded.area_after_store_untouched());
  }
}

TEST(LoadFontAndPaletteTest, AFileThatEndsWithThePaletteIsReadWhole) {
  auto bytes = data_file(14, 20, 59, 16'520);
  // The shortest file that still loads: one byte less is the last case of the test above.
  bytes.resize(layout::kPaletteBlockPosition + layout::kPaletteSize);
  Loaded loaded(bytes);
  EXPECT_FALSE(loaded.exit_code);
  EXPECT_EQ(loaded.store_bytes_untouched(), 32'000u - 16'520);
  EXPECT_NE(loaded.rig.text.base_palette[0], kUntouched);
}

TEST(LoadFontAndPaletteTest, WithoutTheFileItPrintsTheFileErrorAndEnds) {
  test::TextRig rig(test::no_data_file());
  rig.text.base_palette.fill(kUntouched);
  try {
    demo::load_font_and_palette(rig.machine.platform, rig.memory, rig.text.font, rig.text.base_palette);
    // Reached only if the load returns, which would mean the missing file went unnoticed.
    FAIL() << "went on";
  } catch (const machine::ProgramExit& end) {
    EXPECT_EQ(end.code, demo::kFileErrorExitCode);
  }
  EXPECT_EQ(rig.machine.console, "File Error.  Program Aborted.\r\n");
  EXPECT_EQ(rig.machine.pc.vga.mode(), machine::Vga::kGraphicsMode)
      << "the message stays on the 256-colour screen";
  EXPECT_EQ(rig.text.base_palette[0], kUntouched);
}

}  // namespace
