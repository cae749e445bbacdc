/*
 * These tests cover the run-length picture decoder on its own and then load_picture, which reaches
 * it through a data file on the emulated PC. picture_block() builds the input for both halves.
 * DecodedPicture and LoadedPicture do their work in the constructor: they fill the destination
 * with a marker value, run the code under test once and leave the buffer for the test to inspect.
 * Expected pixels are addressed with a fixed row length of 320 bytes, whatever the picture's own
 * width.
 */
#include "assets/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "support/test_machine.h"

namespace {

// No test picture uses colour 0xEE, so a byte with this value in the buffer was not written by the
// decoder.
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kBufferSize = 65'536;

// A picture block: header with the given fields, a palette of 0, 1, 2, ...
// (mod 64), then the pixel data.
std::vector<std::uint8_t> picture_block(std::uint8_t marker, std::uint16_t width, std::uint16_t height,
                                        const std::vector<std::uint8_t>& pixels) {
  // Bytes 0 to 2 stay zero here. The header size has to cover the 8 bytes of fields plus the
  // palette, as the loop below writes by index; pixels are then appended right after it.
  std::vector<std::uint8_t> block(demo::data_file::kPictureHeaderSize);
  block[3] = marker;
  // Width and height are stored low byte first: 320 is 0x0140, so byte 4 gets 0x40 and byte 5 gets
  // 0x01.
  block[4] = static_cast<std::uint8_t>(width);
  block[5] = static_cast<std::uint8_t>(width >> 8);
  block[6] = static_cast<std::uint8_t>(height);
  block[7] = static_cast<std::uint8_t>(height >> 8);
  for (std::size_t i = 0; i < demo::data_file::kPaletteSize; ++i)
    block[8 + i] = static_cast<std::uint8_t>(i % 64);
  block.insert(block.end(), pixels.begin(), pixels.end());
  return block;
}

// PictureBuffer, filled with kUntouched, with guard bytes on both sides that
// show any write outside it.
struct DecodedPicture {
  explicit DecodedPicture(const std::vector<std::uint8_t>& block)
      : memory(kBufferSize + 2 * kGuardSize, kGuard) {
    // Only the middle part is refilled, which leaves 4,096 bytes of kGuard on either side. This
    // must come before decoding, or it would wipe the result.
    std::fill_n(memory.begin() + kGuardSize, kBufferSize, kUntouched);
    demo::decode_picture(block, buffer());
  }

  // The span points into memory, so it is valid only as long as this object lives.
  [[nodiscard]] std::span<std::uint8_t> buffer() {
    return std::span(memory).subspan(kGuardSize, kBufferSize);
  }
  // Copies n bytes from the start of screen row r. Asking for one more than the picture's width
  // also shows that the decoder stopped at the row's end.
  [[nodiscard]] std::vector<std::uint8_t> row(std::size_t r, std::size_t n = 320) {
    const auto b = buffer().subspan(r * 320, n);
    return {b.begin(), b.end()};
  }
  [[nodiscard]] bool guards_intact() const {
    return std::all_of(memory.begin(), memory.begin() + kGuardSize, [](auto b) { return b == kGuard; }) &&
           std::all_of(memory.end() - kGuardSize, memory.end(), [](auto b) { return b == kGuard; });
  }
  // How many bytes of PictureBuffer were written.
  [[nodiscard]] std::size_t written() {
    const auto b = buffer();
    return static_cast<std::size_t>(
        std::count_if(b.begin(), b.end(), [](auto v) { return v != kUntouched; }));
  }

  static constexpr std::size_t kGuardSize = 4096;
  std::vector<std::uint8_t> memory;
};

using Bytes = std::vector<std::uint8_t>;

TEST(PictureDecoderTest, LiteralsAndARunThatCarriesIntoTheNextRow) {
  // The marker 254 is followed by a colour and a count: 254, 7, 2 gives three pixels of 7. Two
  // fill columns 2 and 3 of row 0, and the third opens row 1.
  DecodedPicture picture(picture_block(254, 4, 3, {1, 2, 254, 7, 2, 3, 4, 5, 6, 8, 9, 10}));
  EXPECT_EQ(picture.row(0, 5), (Bytes{1, 2, 7, 7, kUntouched}));
  EXPECT_EQ(picture.row(1, 5), (Bytes{7, 3, 4, 5, kUntouched}));
  EXPECT_EQ(picture.row(2, 5), (Bytes{6, 8, 9, 10, kUntouched}));
  EXPECT_EQ(picture.row(3, 4), (Bytes(4, kUntouched)));
  EXPECT_EQ(picture.written(), 12u);
}

TEST(PictureDecoderTest, ARunLongerThanThePictureIsCutWhenTheLastRowIsFull) {
  // A run of 10 into 2 rows of 4; the literal after it is ignored too.
  DecodedPicture picture(picture_block(254, 4, 2, {254, 3, 9, 77}));
  EXPECT_EQ(picture.row(0, 5), (Bytes{3, 3, 3, 3, kUntouched}));
  EXPECT_EQ(picture.row(1, 5), (Bytes{3, 3, 3, 3, kUntouched}));
  EXPECT_EQ(picture.written(), 8u);
}

TEST(PictureDecoderTest, ACountOfNGivesNPlusOnePixelsAndZeroGives257) {
  struct Case {
    std::uint8_t count;
    std::size_t pixels;
  };
  for (const Case c : {Case{1, 2}, Case{2, 3}, Case{255, 256}, Case{0, 257}}) {
    // One row of 300: the run, then a literal 9 that shows where it ended.
    DecodedPicture picture(picture_block(200, 300, 1, {200, 5, c.count, 9}));
    const auto row = picture.row(0, 300);
    EXPECT_EQ(std::count(row.begin(), row.end(), 5), static_cast<long>(c.pixels)) << int{c.count};
    EXPECT_EQ(row[c.pixels], 9) << int{c.count};
  }
}

TEST(PictureDecoderTest, AFullSizePictureFillsAll64000BytesBackToBack) {
  // 200 runs of 256 pixels and 200 of 64: 64,000 pixels in colours 1, 2, 3...
  Bytes pixels;
  for (int i = 0; i < 200; ++i) {
    const auto colour = static_cast<std::uint8_t>(1 + i % 100);
    // Each step encodes one row, 256 + 64 = 320 pixels. The first count equals the marker, 255, so
    // this also checks that a byte in the count's place is not taken as the start of a new run.
    pixels.insert(pixels.end(), {255, colour, 255, 255, colour, 63});
  }
  DecodedPicture picture(picture_block(255, 320, 200, pixels));
  const auto buffer = picture.buffer();
  // Colours repeat after 100 rows: row 0 holds 1, row 99 holds 100 and row 100 holds 1 again.
  for (std::size_t i = 0; i < 64'000; ++i) ASSERT_EQ(buffer[i], 1 + (i / 320) % 100) << i;
  EXPECT_EQ(buffer[64'000], kUntouched);
}

TEST(PictureDecoderTest, ANarrowerShorterPictureLeavesTheRestUntouched) {
  Bytes pixels(10 * 3, 4);
  DecodedPicture picture(picture_block(254, 10, 3, pixels));
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(picture.row(r, 11), (Bytes{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, kUntouched})) << r;
  }
  EXPECT_EQ(picture.written(), 30u);
}

TEST(PictureDecoderTest, HeaderBytesZeroToTwoHaveNoEffect) {
  auto block = picture_block(254, 4, 3, {1, 2, 254, 7, 2, 3, 4, 5, 6, 8, 9, 10});
  DecodedPicture plain(block);
  // The same value as the real marker in byte 3, which would show if the decoder looked for it in
  // the wrong place.
  block[0] = 254;
  block[1] = 0xFF;
  block[2] = 7;
  DecodedPicture marked(block);
  EXPECT_TRUE(std::ranges::equal(plain.buffer(), marked.buffer()));
}

// Pictures that do not fit: nothing is written outside PictureBuffer, and
// nothing beyond the input is read (the sanitizer build checks the reads).
TEST(PictureDecoderTest, ColumnsFrom320OnAreDropped) {
  // Rows of 322: two literals beyond column 319 per row, then the next row.
  Bytes pixels;
  for (int r = 0; r < 2; ++r) {
    const auto colour = static_cast<std::uint8_t>(r + 1);
    pixels.insert(pixels.end(), {254, colour, 0, 254, colour, 62});  // 257 + 63 pixels
    pixels.insert(pixels.end(), {50, 51});
  }
  DecodedPicture picture(picture_block(254, 322, 2, pixels));
  EXPECT_EQ(picture.row(0), Bytes(320, 1));
  EXPECT_EQ(picture.row(1), Bytes(320, 2));
  // Columns spilling out of row 0 would be overwritten by row 1, but those of row 1 would remain
  // in row 2 and raise the count to 642.
  EXPECT_EQ(picture.written(), 640u);
  EXPECT_TRUE(picture.guards_intact());
}

TEST(PictureDecoderTest, RowsFrom200OnAreDropped) {
  // 65,535 rows of 320, all colour 3: only the 200 shown rows are written.
  Bytes pixels;
  // 300 runs of 257 are 77,100 pixels, more than the 64,000 shown and also more than the 65,536
  // bytes of the buffer, so the input does not end before the limit is tested.
  for (int i = 0; i < 300; ++i) pixels.insert(pixels.end(), {254, 3, 0});
  DecodedPicture picture(picture_block(254, 320, 0xFFFF, pixels));
  EXPECT_EQ(picture.written(), 64'000u);
  EXPECT_EQ(picture.buffer()[64'000], kUntouched);
  EXPECT_TRUE(picture.guards_intact());
}

TEST(PictureDecoderTest, AWidthOrHeightOfZeroWritesNothing) {
  for (const auto& [width, height] : {std::pair<std::uint16_t, std::uint16_t>{0, 200}, {320, 0}, {0, 0}}) {
    // The 2,000 literals make sure that the zero dimension, and not a lack of input, is what stops
    // the decoder.
    DecodedPicture picture(picture_block(254, width, height, Bytes(2000, 9)));
    EXPECT_EQ(picture.written(), 0u) << width << "x" << height;
    EXPECT_TRUE(picture.guards_intact());
  }
}

TEST(PictureDecoderTest, DecodingStopsWhereTheInputEnds) {
  // 5 literals of a 4 x 3 picture, then a marker without its colour and count.
  for (const Bytes& pixels :
       {Bytes{1, 2, 3, 4, 5}, Bytes{1, 2, 3, 4, 5, 254}, Bytes{1, 2, 3, 4, 5, 254, 8}}) {
    DecodedPicture picture(picture_block(254, 4, 3, pixels));
    EXPECT_EQ(picture.row(0, 4), (Bytes{1, 2, 3, 4}));
    // The fifth literal is the last pixel in all three cases: an incomplete run draws nothing, and
    // neither its marker nor its colour 8 appears as a literal.
    EXPECT_EQ(picture.row(1, 2), (Bytes{5, kUntouched})) << pixels.size();
    EXPECT_EQ(picture.written(), 5u);
  }
}

// Not among the pixel values of the pictures loaded below, so finding it in PictureBuffer would
// mean leftover bytes had been decoded.
constexpr std::uint8_t kStale = 0x33;

// load_picture on the emulated PC, with a data file whose picture block lies
// at its fixed position.
struct LoadedPicture {
  // A null block stands for a missing data file: the path is set but no file is created there.
  explicit LoadedPicture(const std::vector<std::uint8_t>* block) {
    machine::FileLookup lookup;
    if (block != nullptr) {
      path = std::filesystem::temp_directory_path() /
             ("kypsnow-picture-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat");
      // The stream is local to this branch, so it is flushed and closed before load_picture opens
      // the same path.
      std::ofstream file(path, std::ios::binary);
      const std::vector<char> before(demo::data_file::kPictureBlockPosition, 1);
      file.write(before.data(), static_cast<std::streamsize>(before.size()));
      file.write(reinterpret_cast<const char*>(block->data()), static_cast<std::streamsize>(block->size()));
    } else {
      path = std::filesystem::temp_directory_path() / "kypsnow-picture-test-missing.dat";
    }
    lookup.data_file_override = path;
    // Built here and not in the initialiser list because the lookup needs the path first. Every
    // access to emulated memory below depends on it.
    machine.emplace("", 10, lookup);
    memory = demo::lay_out_memory(0x1000, 0xA0000);
    auto buffer = picture_buffer();
    std::fill(buffer.begin(), buffer.end(), kUntouched);
    // What RenderBuffer held before: never part of the picture.
    auto load_buffer = memory.render_buffer.bytes(machine->pc.memory);
    std::fill(load_buffer.begin(), load_buffer.end(), kStale);
    demo::load_picture(picture, machine->platform, memory);
  }
  ~LoadedPicture() {
    // In the missing-file case there is nothing to delete; remove then returns false without
    // throwing.
    if (!path.empty()) std::filesystem::remove(path);
  }
  // A copy would share the path, and the first of the two to be destroyed would delete the file
  // under the other.
  LoadedPicture(const LoadedPicture&) = delete;
  LoadedPicture& operator=(const LoadedPicture&) = delete;

  std::span<std::uint8_t> picture_buffer() { return memory.picture_buffer.bytes(machine->pc.memory); }

  std::filesystem::path path;
  std::optional<test::TestMachine> machine;
  demo::MemoryPlan memory;
  demo::PictureState picture;
};

TEST(LoadPictureTest, DecodesTheBlockAtItsPositionAndTakesItsPalette) {
  const auto block = picture_block(254, 4, 3, {1, 2, 254, 7, 2, 3, 4, 5, 6, 8, 9, 10});
  LoadedPicture loaded(&block);
  const auto buffer = loaded.picture_buffer();
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), (Bytes{1, 2, 7, 7, kUntouched}));
  // Offset 640 is the start of row 2, as rows lie 320 bytes apart although the picture is only 4
  // wide.
  EXPECT_EQ(Bytes(buffer.begin() + 640, buffer.begin() + 644), (Bytes{6, 8, 9, 10}));
  // The palette starts at byte 8 of the block and is expected unchanged, byte for byte.
  EXPECT_TRUE(std::equal(loaded.picture.closing_palette.begin(), loaded.picture.closing_palette.end(),
                         block.begin() + 8));
  EXPECT_EQ(loaded.machine->pc.files.open_count(), 0) << "the file is closed again";
}

TEST(LoadPictureTest, WithoutADataFileNothingChanges) {
  LoadedPicture loaded(nullptr);
  const auto buffer = loaded.picture_buffer();
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](auto b) { return b == kUntouched; }));
  const auto& palette = loaded.picture.closing_palette;
  EXPECT_TRUE(std::all_of(palette.begin(), palette.end(), [](auto b) { return b == 0; }));
}

TEST(LoadPictureTest, ABlockCutShortIsDecodedOnlyAsFarAsTheFileGoes) {
  // The header promises 12 pixels but the data gives 6: 1, 2, three of 7, and 3. Row 1 therefore
  // stops after two columns.
  const auto block = picture_block(254, 4, 3, {1, 2, 254, 7, 2, 3});
  LoadedPicture loaded(&block);
  const auto buffer = loaded.picture_buffer();
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{1, 2, 7, 7}));
  EXPECT_EQ(Bytes(buffer.begin() + 320, buffer.begin() + 324), (Bytes{7, 3, kUntouched, kUntouched}))
      << "nothing of what RenderBuffer held before is decoded";
  // Searches the whole buffer, so stale bytes decoded into any later row would be found as well.
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), kStale), 0);
}

}  // namespace
