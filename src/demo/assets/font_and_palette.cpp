#include "assets/font_and_palette.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "assets/data_file_layout.h"

namespace demo {

namespace {

namespace layout = data_file;

constexpr std::string_view kFileError = "File Error.  Program Aborted.\r\n$";

[[noreturn]] void abort_on_file_error(machine::Platform& platform) {
  platform.print_text(kFileError);
  platform.exit_program(kFileErrorExitCode);
}

std::uint16_t open_or_abort(machine::Platform& platform) {
  const auto handle = platform.open_data_file();
  if (!handle) abort_on_file_error(platform);
  return *handle;
}

// A file that ends before a block does is as unusable as a missing one: the
// demo would go on with colours, sizes or glyphs that no file gave it.
void read_or_abort(machine::Platform& platform, std::uint16_t handle, std::span<std::uint8_t> destination) {
  if (std::size_t{platform.read_bytes(handle, destination)} == destination.size()) return;
  platform.close_file(handle);
  abort_on_file_error(platform);
}

void read_palette(machine::Platform& platform, Palette& base_palette) {
  const std::uint16_t handle = open_or_abort(platform);
  platform.seek_file(handle, layout::kPaletteBlockPosition);
  read_or_abort(platform, handle, base_palette);
  platform.close_file(handle);
}

void read_font_header(machine::Platform& platform, std::uint16_t handle, FontHeader& font) {
  std::array<std::uint8_t, layout::kFontHeaderSize> bytes{};
  read_or_abort(platform, handle, bytes);
  std::copy(bytes.begin(), bytes.begin() + font.tag.size(), font.tag.begin());
  font.glyph_width = bytes[layout::kFontWidthByte];
  font.glyph_height = bytes[layout::kFontHeightByte];
  font.glyph_count = bytes[layout::kFontCountByte];
}

}  // namespace

void load_font_and_palette(machine::Platform& platform, const MemoryPlan& memory, FontHeader& font,
                           Palette& base_palette) {
  read_palette(platform, base_palette);

  const std::uint16_t handle = open_or_abort(platform);
  platform.seek_file(handle, layout::kFontBlockPosition);
  read_font_header(platform, handle, font);
  font.glyph_size = static_cast<std::uint16_t>(font.glyph_width * font.glyph_height);
  // Worked out in full, so that no header can make the length wrap round
  // to something that seems to fit.
  const std::uint32_t glyph_bytes = std::uint32_t{font.glyph_size} * font.glyph_count;
  if (glyph_bytes > memory.glyph_store.size) {
    platform.close_file(handle);
    abort_on_file_error(platform);
  }
  read_or_abort(platform, handle, memory.glyph_store.bytes(platform.memory()).first(glyph_bytes));
  platform.close_file(handle);
}

}  // namespace demo
