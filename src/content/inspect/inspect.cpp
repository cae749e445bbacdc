/*
 * Walks a data file block by block, writes a readable report and collects a sentence for each
 * fault it finds, so that one broken block does not hide the faults of the next. An Inspector is
 * made for one call; its run reads the card part first, because the picture's length and the text
 * lines held against the font depend on it, and then reports the blocks in file order. The block
 * methods take their data through bytes(), which cuts a range at the file's end, so they compare
 * the size they got with the size they need before they index into it.
 */
#include "inspect/inspect.h"

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string_view>

#include "assets/card.h"
#include "assets/data_file_layout.h"
#include "common/memory_plan.h"
#include "format/mod_format.h"
#include "format/numbers.h"
#include "inspect/font_check.h"
#include "logo/model_check.h"
#include "text/line_table.h"

namespace content {

namespace layout = demo::data_file;
namespace card = demo::card_layout;

namespace {

using namespace mod_format;

constexpr std::size_t kOrdersRead = 64;  // the loader reads only these
// Pattern numbers start at 0, so an order may name 63 at most; naming 64 makes 65 patterns and is
// reported.
constexpr std::size_t kMaxPatterns = 64;
constexpr int kMaxGlyphShade = 7;
constexpr std::uint32_t kScreenWidth = 320;
constexpr std::uint32_t kScreenHeight = 200;

// Text as a person can read it: printable ASCII kept, other bytes as dots,
// trailing blanks and unprintable bytes dropped.
std::string printable(std::span<const std::uint8_t> bytes) {
  // Leaves out the blank, unlike the test in the loop, so that the search from the end passes over
  // trailing blanks while inner ones stay.
  const auto shown = [](std::uint8_t b) { return b > 32 && b < 127; };
  const auto last = std::find_if(bytes.rbegin(), bytes.rend(), shown);
  std::string text;
  // last.base() is one past the last shown byte, and the beginning when there is none, which gives
  // an empty text. The bytes 'A', 0, 'B', ' ', 0 become "A.B".
  for (auto b = bytes.begin(); b != last.base(); ++b)
    text += (*b >= 32 && *b < 127) ? static_cast<char>(*b) : '.';
  return text;
}

// For the module's words, high byte first: 0x01 0x02 gives 258. The caller makes sure that at + 1
// lies within the bytes.
std::uint16_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// For the picture header's words, low byte first: 0x40 0x01 gives 320.
std::uint16_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Reads bytes 3 * colour to 3 * colour + 2 without a check, so palette_block calls it only once it
// holds all 768 bytes. The int{} makes the stream print numbers instead of characters.
std::string rgb(std::span<const std::uint8_t> palette, int colour) {
  const auto at = static_cast<std::size_t>(3 * colour);
  std::ostringstream text;
  text << colour << " (" << int{palette[at]} << "," << int{palette[at + 1]} << "," << int{palette[at + 2]}
       << ")";
  return text.str();
}

// Serves a single run: out_ and problems_ are only ever added to, so a second run would repeat the
// first one's text.
class Inspector {
 public:
  explicit Inspector(std::span<const std::uint8_t> file) : file_(file) {}

  Inspection run() {
    out_ << with_commas(file_.size()) << " bytes\n";
    read_card_part();
    mod_block();
    font_block();
    palette_block();
    picture_block();
    card_part();
    return {out_.str(), problems_};
  }

 private:
  void problem(const std::string& what) { problems_.push_back(what); }

  // The file's bytes from `position` on, at most `length`; fewer if it ends.
  std::span<const std::uint8_t> bytes(std::size_t position, std::size_t length) const {
    // Without this test the subtraction below would wrap around for a position past the end. In a
    // file of 73,000 bytes, a request for 768 bytes at 72,513 gives 487.
    if (position >= file_.size()) return {};
    return file_.subspan(position, std::min(length, file_.size() - position));
  }

  // Whether a card part follows the picture's room, and what the demo
  // takes of it (nothing when it breaks a rule).
  void read_card_part() {
    const auto part = bytes(card::kCardPosition, card::kCardMostBytes);
    // The size is compared first so that std::equal does not run past a short part. The tag alone
    // decides: even a card that read_card then rejects still ends the picture's room.
    card_follows_ = part.size() >= sizeof card::kCardTag &&
                    std::equal(std::begin(card::kCardTag), std::end(card::kCardTag), part.begin());
    // No bytes there means no card, which is not a problem: card_problem_ stays null and card_
    // stays as constructed.
    if (part.empty()) return;
    card_problem_ = demo::read_card(part, *card_);
  }

  void mod_block() {
    out_ << "\nMOD block at 0\n";
    const auto mod = bytes(0, layout::kModBlockLimit);
    // The fixed header offsets below are read without further checks, so a shorter block must stop
    // here.
    if (mod.size() < kHeaderSize) {
      problem("the file is too short for a module header: " + with_commas(file_.size()) + " of 1,084 bytes");
      return;
    }
    const std::string tag = printable(mod.subspan(kTagAt, 4));
    out_ << "  title \"" << printable(mod.subspan(0, 20)) << "\", tag \"" << tag << "\"\n";
    if (tag != "M.K.") problem("MOD block: the format tag is \"" + tag + "\", not \"M.K.\"");

    std::size_t sample_bytes = 0;
    int samples = 0;
    for (std::size_t k = 0; k < kSampleCount; ++k) {
      const auto header = mod.subspan(kSampleHeadersAt + k * kSampleHeaderSize, kSampleHeaderSize);
      // The header counts lengths in words of two bytes: a stored 0x1000 is 8,192 bytes. The
      // loop's start and length are doubled in the same way.
      const std::size_t length = 2u * big_endian(header, kSampleLengthAt);
      // An empty sample is left out of the count, and its volume and loop are not checked; the
      // others keep their slot number k + 1.
      if (length == 0) continue;
      ++samples;
      sample_bytes += length;
      const std::size_t loop_start = 2u * big_endian(header, kSampleLoopStartAt);
      const std::size_t loop_length = 2u * big_endian(header, kSampleLoopLengthAt);
      out_ << "  sample " << k + 1 << " \"" << printable(header.subspan(0, 22))
           << "\": " << with_commas(length) << " bytes, volume " << int{header[kSampleVolumeAt]};
      // A loop length of 2 bytes or less means that the sample does not loop.
      if (loop_length > 2) out_ << ", loop " << loop_start << " + " << loop_length;
      out_ << "\n";
      if (header[kSampleVolumeAt] > 64)
        problem("MOD block: sample " + std::to_string(k + 1) + " has a volume above 64");
      // A sample of 100 bytes with a loop of 50 from 60 would end at 110 and is reported.
      if (loop_length > 2 && loop_start + loop_length > length) {
        problem("MOD block: sample " + std::to_string(k + 1) + "'s loop ends past its data");
      }
    }
    out_ << "  " << samples << " samples, " << with_commas(sample_bytes) << " bytes of sample data\n";

    const int song_length = mod[kSongLengthAt];
    std::size_t patterns = 1;
    out_ << "  song length " << song_length << ", orders:";
    // The song length is a byte and can say up to 255, while the order table has 128 entries; the
    // minimum keeps the index inside the table.
    for (std::size_t i = 0; i < std::min<std::size_t>(static_cast<std::size_t>(song_length), 128); ++i) {
      const std::size_t pattern = mod[kOrdersAt + i];
      out_ << " " << pattern;
      // Orders past the first 64 are printed but do not raise the pattern count, since the loader
      // does not read them.
      if (i < kOrdersRead) patterns = std::max(patterns, pattern + 1);
    }
    // The first order counts even if the song length is 0 and the loop above did not run: a first
    // order of 5 then still makes 6 patterns.
    patterns = std::max<std::size_t>(patterns, mod[kOrdersAt] + 1u);
    out_ << "\n  " << patterns << " patterns\n";
    if (song_length == 0) problem("MOD block: the song length is 0");
    if (song_length > 128)
      problem("MOD block: the song length " + std::to_string(song_length) + " is above 128");
    if (patterns > kMaxPatterns) {
      problem("MOD block: the orders name pattern " + std::to_string(patterns - 1) +
              "; the pattern store holds 64 patterns");
    }
    const std::size_t end = kHeaderSize + patterns * kPatternSize + sample_bytes;
    out_ << "  module ends at byte " << with_commas(end) << " of the 54,834 it may take\n";
    // Only one of the two faults is reported. A module that ends within its room is then held
    // against the real file size, so one of 50,000 bytes in a file of 40,000 is reported as cut
    // off.
    if (end > layout::kModBlockLimit) {
      problem("MOD block: the module takes " + with_commas(end) +
              " bytes and runs into the font block at 54,834");
    } else if (end > file_.size()) {
      problem("MOD block: the module takes " + with_commas(end) + " bytes, but the file ends at " +
              with_commas(file_.size()));
    }
  }

  void font_block() {
    out_ << "\nfont block at 54,834\n";
    const auto font = bytes(layout::kFontBlockPosition, layout::kFontBlockLimit);
    // font_sizes needs the whole header, so this return has to come before the call.
    if (font.size() < layout::kFontHeaderSize) {
      problem("the file ends before the font header (at 54,834, 9 bytes)");
      return;
    }
    const FontSizes sizes = font_sizes(font);
    // Each factor is widened first so that the product is not computed in int.
    const std::size_t glyph_bytes = static_cast<std::size_t>(sizes.width) *
                                    static_cast<std::size_t>(sizes.height) *
                                    static_cast<std::size_t>(sizes.count);
    const std::string tag = printable(font.subspan(0, 6));
    out_ << "  tag \"" << tag << "\", glyphs " << sizes.width << " x " << sizes.height << ", " << sizes.count
         << " glyphs";
    // With 59 glyphs the last character is 32 + 59 - 1 = 90, shown as 'Z'. From 127 on only the
    // number is printed.
    if (sizes.count > 0) {
      const int last = demo::kFirstGlyphCharacter + sizes.count - 1;
      out_ << " (characters 32 to " << last;
      if (last < 127) out_ << " '" << static_cast<char>(last) << "'";
      out_ << ")";
    }
    out_ << "\n  " << with_commas(glyph_bytes) << " bytes of glyph data; the block takes "
         << with_commas(layout::kFontHeaderSize + glyph_bytes) << " of its 17,679 bytes\n";
    if (tag != "VGACHR") out_ << "  (the tag is not \"VGACHR\"; the demo does not look at it)\n";
    if (sizes.width > kMaxGlyphWidth || sizes.height > kMaxGlyphHeight) {
      problem("font block: glyphs of " + std::to_string(sizes.width) + " x " + std::to_string(sizes.height) +
              " pixels; at most 14 x 20 fit the text lines");
    }
    // The tests run from the largest limit to the smallest and only the first that fails is
    // reported. Glyphs of 14 x 20 with 64 characters take 17,920 bytes: they fit the glyph store,
    // but with the 9-byte header they pass the block's 17,679.
    if (glyph_bytes > demo::kGlyphStoreSize) {
      problem("font block: the glyph data takes " + with_commas(glyph_bytes) +
              " bytes, more than the 32,000 of the glyph store; the demo refuses this file");
    } else if (layout::kFontHeaderSize + glyph_bytes > layout::kFontBlockLimit) {
      problem("font block: header and glyphs take " + with_commas(layout::kFontHeaderSize + glyph_bytes) +
              " bytes and run into the palette block at 72,513");
    } else if (layout::kFontHeaderSize + glyph_bytes > font.size()) {
      problem("font block: the file ends inside the glyph data");
    }
    const auto glyphs = font.subspan(layout::kFontHeaderSize);
    // The count stops at the end of the glyph data or of the bytes present, whichever comes first,
    // so the unused rest of the block is not judged and a cut file is not read past its end.
    const auto high = std::count_if(
        glyphs.begin(), glyphs.begin() + static_cast<std::ptrdiff_t>(std::min(glyph_bytes, glyphs.size())),
        [](std::uint8_t v) { return v > kMaxGlyphShade; });
    if (high > 0) problem("font block: " + std::to_string(high) + " glyph pixels have values above 7");
    lines_fit(sizes);
  }

  // Checks the lines that will really be on screen, the card's if it brings some. Missing glyphs
  // are counted per occurrence, so one character without a glyph used three times counts as three.
  void lines_fit(const FontSizes& sizes) {
    int missing = 0;
    int too_wide = 0;
    for (const std::string_view line : shown_lines()) {
      for (const char c : line) {
        // The subtraction wraps within a byte, so a character below the first glyph becomes a
        // large number: 10 gives 234, which a font of 59 glyphs does not have. One comparison thus
        // covers both ends. The half space needs no glyph and is exempt.
        const auto glyph =
            static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - demo::kFirstGlyphCharacter);
        if (c != demo::kHalfSpace && glyph >= sizes.count) ++missing;
      }
      // At 14 columns a glyph, 22 glyphs and a half space take 315 columns and fit; 23 glyphs take
      // 322 and do not.
      if (line_columns(line, sizes) > kLineColumns) ++too_wide;
    }
    if (missing > 0)
      problem("font block: " +
              count_of(static_cast<std::size_t>(missing), "character of the text lines has",
                       "characters of the text lines have") +
              " no glyph");
    if (too_wide > 0)
      problem(
          "font block: " + count_of(static_cast<std::size_t>(too_wide), "text line is", "text lines are") +
          " wider than 320 columns");
  }

  void palette_block() {
    out_ << "\npalette block at 72,513\n";
    const auto palette = bytes(layout::kPaletteBlockPosition, layout::kPaletteSize);
    // The colours printed below reach far into the palette, so a partial one is reported and not
    // shown at all.
    if (palette.size() < layout::kPaletteSize) {
      problem("the file ends inside the palette block: " + with_commas(palette.size()) + " of 768 bytes");
      return;
    }
    out_ << "  sky " << rgb(palette, 0) << "\n"
         << "  falling snow " << rgb(palette, 1) << " to " << rgb(palette, 15) << "\n"
         << "  settled snow " << rgb(palette, 16) << " to " << rgb(palette, 30) << "\n"
         << "  logo ramp " << rgb(palette, 64) << ", " << rgb(palette, 96) << ", " << rgb(palette, 128)
         << "\n"
         << "  letters " << rgb(palette, 67) << " " << rgb(palette, 68) << ", " << rgb(palette, 77) << " "
         << rgb(palette, 78) << ", " << rgb(palette, 87) << " " << rgb(palette, 88) << "\n"
         << "  sweep bar " << rgb(palette, 120) << "\n  text";
    for (int c = 176; c < 184; ++c) out_ << " " << rgb(palette, c);
    out_ << "\n";
    const auto high = std::count_if(palette.begin(), palette.end(), [](std::uint8_t v) { return v > 63; });
    if (high > 0) {
      problem("palette block: " + count_of(static_cast<std::size_t>(high), "value is", "values are") +
              " above 63; the display keeps only 6 bits");
    }
  }

  void picture_block() {
    out_ << "\npicture block at 73,281\n";
    // With a card part behind it, the picture's room ends where the card begins.
    const auto block =
        bytes(layout::kPictureBlockPosition, card_follows_ ? layout::kPictureBytesRead : file_.size());
    // Without a card the block is the whole rest of the file, which lets the check further down
    // notice bytes past the loader's limit. The marker and both sizes are read only after this
    // test.
    if (block.size() < layout::kPictureHeaderSize) {
      problem("the file ends inside the picture header: " + with_commas(block.size()) + " of 776 bytes");
      return;
    }
    const std::uint8_t marker = block[3];
    const std::uint32_t width = little_endian(block, 4);
    const std::uint32_t height = little_endian(block, 6);
    out_ << "  " << with_commas(block.size()) << " bytes; " << width << " x " << height
         << " pixels, run marker " << int{marker} << "\n";
    if (block.size() > layout::kPictureBytesRead) {
      problem("picture block: " + with_commas(block.size() - layout::kPictureBytesRead) +
              " bytes lie past the 65,535 that the loader reads");
    }
    // The return keeps sizes of zero and oversized pictures from the decoder below; what passes
    // has 1 to 64,000 pixels.
    if (width == 0 || height == 0 || width > kScreenWidth || height > kScreenHeight) {
      problem("picture block: " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels is not a picture of 1 x 1 to 320 x 200");
      return;
    }
    // Only the bytes that the loader reads may count: a picture that needs more is reported as
    // incomplete, even if the file goes on.
    const auto read = block.subspan(0, std::min<std::size_t>(block.size(), layout::kPictureBytesRead));
    const std::size_t used = pixel_data_used(read, marker, width * height);
    // Zero can only mean failure here, since a picture of at least one pixel uses at least one
    // byte.
    if (used == 0) {
      problem("picture block: the pixel data ends before the picture is complete");
    } else {
      out_ << "  pixel data: " << with_commas(used) << " bytes\n";
    }
  }

  [[nodiscard]] std::array<std::string_view, demo::kLineCount> shown_lines() const {
    std::array<std::string_view, demo::kLineCount> lines = demo::kLineTable;
    // A card replaces all the lines or none; without that section the demo's own table stays.
    if (card_->has(card::kCardHasLines)) {
      for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = card_->line(i);
    }
    return lines;
  }

  void card_part() {
    // A file that ends exactly at the card's position has no card. Any byte beyond it counts as a
    // card part, with or without the tag, and read_card's verdict is reported below.
    if (file_.size() <= card::kCardPosition) {
      out_ << "\nno card part: the demo shows its own lines, credits and logo\n";
      return;
    }
    out_ << "\ncard part at " << with_commas(card::kCardPosition) << "\n";
    if (card_problem_ != nullptr) {
      problem(std::string("card part: ") + card_problem_ + "; the demo runs as without a card");
      return;
    }
    // Asks for everything to the file's end, not just the kCardMostBytes that were parsed, so that
    // the full size is printed.
    const auto part = bytes(card::kCardPosition, file_.size());
    out_ << "  " << with_commas(part.size()) << " bytes\n";
    if (card_->sections == 0) out_ << "  changes nothing\n";
    if (card_->has(card::kCardHasLines)) {
      out_ << "  changes the text lines:\n";
      for (std::size_t i = 0; i < demo::kLineCount; ++i) {
        const auto line = card_->line(i);
        out_ << "    " << i << " \""
             << printable({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}) << "\"\n";
      }
    }
    if (card_->has(card::kCardHasCredits)) {
      out_ << "  changes the credits: " << with_commas(card_->credits_length) << " bytes of text\n";
    }
    if (card_->has(card::kCardHasLogo)) {
      out_ << "  changes the logo: " << card_->logo.vertex_count << " vertices, " << card_->logo.face_count
           << " faces\n";
      // The check gives a text only when a rule is broken; an empty result adds no problem.
      if (const auto broken = demo::check_logo_model(card_->logo, card_->letters)) {
        problem("card part: the logo breaks a rule of the logo's model: " + *broken);
      }
    }
  }

  // The bytes of pixel data that the picture takes, or 0 if it runs out.
  static std::size_t pixel_data_used(std::span<const std::uint8_t> block, std::uint8_t marker,
                                     std::uint32_t pixels) {
    // Counts pixels without storing them. A byte other than the marker is one pixel; the marker
    // starts a run of three bytes, the last being the count. With marker 200, the bytes 9, 200, 5,
    // 6 make 1 + 7 = 8 pixels and use 4 bytes.
    std::size_t at = layout::kPictureHeaderSize;
    std::uint32_t written = 0;
    while (written < pixels) {
      if (at >= block.size()) return 0;
      if (block[at] != marker) {
        ++written;
        ++at;
        continue;
      }
      // The run's last byte is at + 2, so the whole run must be present before its count is read.
      if (at + 2 >= block.size()) return 0;
      const std::uint32_t count = block[at + 2];
      // A count of n stands for n + 1 pixels, except that 0 stands for 257. The last run may go
      // past the picture's end; the loop then simply stops.
      written += count == 0 ? 257 : count + 1;
      at += 3;
    }
    return at - layout::kPictureHeaderSize;
  }

  // Only a view: the caller's bytes must stay in place while the Inspector is in use.
  std::span<const std::uint8_t> file_;
  // Never null, so the methods use it unchecked; until read_card fills it, it holds a default
  // CardState.
  std::unique_ptr<demo::CardState> card_ = std::make_unique<demo::CardState>();
  bool card_follows_ = false;
  // Null both for an accepted card and for no card at all, which is why card_part looks at the
  // file size first.
  const char* card_problem_ = nullptr;
  std::ostringstream out_;
  std::vector<std::string> problems_;
};

}  // namespace

Inspection inspect_data_file(std::span<const std::uint8_t> file) { return Inspector(file).run(); }

}  // namespace content
