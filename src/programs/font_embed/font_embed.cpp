// Turns two PC Screen Font files (PSF 1 or 2, 8 dots wide, uncompressed)
// into the C++ source of the emulated video BIOS's character sets, in code
// page 437 order. A glyph that the font lacks is drawn here when it is a
// block or shade element, or else replaced by a look-alike.
//
//   font_embed FONT8x16.psf FONT8x8.psf OUTPUT.cpp

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/code_page_437.h"
#include "options/exit_codes.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/pending_file.h"

namespace {

struct Font {
  int height = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;
  std::map<char32_t, int> glyph_of;  // Unicode character -> glyph
};

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// PSF 2's Unicode table: UTF-8 sequences, FFh ends a glyph's list.
void read_psf2_table(const std::vector<std::uint8_t>& d, std::size_t pos, Font& font) {
  int glyph = 0;
  while (pos < d.size() && glyph < static_cast<int>(font.glyphs.size())) {
    const std::uint8_t b = d[pos];
    if (b == 0xFF) {
      ++glyph;
      ++pos;
      continue;
    }
    if (b == 0xFE) {  // a sequence of combining characters follows; skip it
      while (pos < d.size() && d[pos] != 0xFF) ++pos;
      continue;
    }
    char32_t c = 0;
    int extra = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else {
      c = b & 0x07;
      extra = 3;
    }
    ++pos;
    for (int i = 0; i < extra && pos < d.size(); ++i) c = (c << 6) | (d[pos++] & 0x3F);
    font.glyph_of.emplace(c, glyph);
  }
}

std::optional<Font> read_psf(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)), {});
  Font font;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const int count = (d[2] & 1) ? 512 : 256;
    font.height = d[3];
    std::size_t pos = 4;
    if (d.size() < pos + static_cast<std::size_t>(count * font.height)) return std::nullopt;
    for (int g = 0; g < count; ++g, pos += static_cast<std::size_t>(font.height)) {
      font.glyphs.emplace_back(d.begin() + static_cast<long>(pos),
                               d.begin() + static_cast<long>(pos) + font.height);
    }
    int glyph = 0;
    while ((d[2] & 2) && pos + 1 < d.size() && glyph < count) {
      const char32_t u = d[pos] | (d[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) {
        ++glyph;
      } else if (u != 0xFFFE) {
        font.glyph_of.emplace(u, glyph);
      }
    }
    return font;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    const std::uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const std::uint32_t bytes = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || bytes != height || d.size() < header + count * bytes) return std::nullopt;
    font.height = static_cast<int>(height);
    for (std::uint32_t g = 0; g < count; ++g) {
      const auto at = d.begin() + static_cast<long>(header + g * bytes);
      font.glyphs.emplace_back(at, at + static_cast<long>(bytes));
    }
    if (flags & 1) read_psf2_table(d, header + count * bytes, font);
    return font;
  }
  return std::nullopt;
}

// Block and shade elements, drawn from their definition.
std::optional<std::vector<std::uint8_t>> draw_element(char32_t c, int height) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    auto& row = rows[static_cast<std::size_t>(y)];
    switch (c) {
      case 0x2580:
        row = y < height / 2 ? 0xFF : 0x00;
        break;  // upper half
      case 0x2584:
        row = y >= height / 2 ? 0xFF : 0x00;
        break;  // lower half
      case 0x258C:
        row = 0xF0;
        break;  // left half
      case 0x2590:
        row = 0x0F;
        break;  // right half
      case 0x2588:
        row = 0xFF;
        break;  // full block
      case 0x2591:
        row = (y % 2) ? 0x22 : 0x88;
        break;  // light shade
      case 0x2592:
        row = (y % 2) ? 0x55 : 0xAA;
        break;  // medium shade
      case 0x2593:
        row = (y % 2) ? 0xDD : 0x77;
        break;  // dark shade
      case 0x2261:
        row = (y == height / 4 || y == height / 2 || y == 3 * height / 4) ? 0x7E : 0;
        break;
      default:
        return std::nullopt;
    }
  }
  return rows;
}

char32_t look_alike(char32_t c) {
  switch (c) {
    case 0x2302:
      return U'^';  // house
    case 0x20A7:
      return U'P';  // peseta
    case 0x2310:
      return 0x00AC;  // reversed not sign
    case 0x221E:
      return U'8';  // infinity
    case 0x2229:
      return U'n';  // intersection
    default:
      return U'?';
  }
}

std::vector<std::uint8_t> glyph_for(const Font& font, char32_t c) {
  if (c == 0) return std::vector<std::uint8_t>(static_cast<std::size_t>(font.height), 0);
  if (auto it = font.glyph_of.find(c); it != font.glyph_of.end())
    return font.glyphs[static_cast<std::size_t>(it->second)];
  if (auto drawn = draw_element(c, font.height)) return *drawn;
  if (auto it = font.glyph_of.find(look_alike(c)); it != font.glyph_of.end()) {
    return font.glyphs[static_cast<std::size_t>(it->second)];
  }
  return std::vector<std::uint8_t>(static_cast<std::size_t>(font.height), 0);
}

void write_table(std::string& out, const char* name, const Font& font) {
  out +=
      "const std::array<std::uint8_t, kGlyphCount * " + std::to_string(font.height) + "> " + name + " = {\n";
  for (int code = 0; code < 256; ++code) {
    out += "   ";
    for (const std::uint8_t row : glyph_for(font, machine::kCodePage437[static_cast<std::size_t>(code)])) {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02X,", row);
      out += hex;
    }
    out += '\n';
  }
  out += "};\n\n";
}

std::string font_source(const Font& tall, const Font& small) {
  std::string out = "// Made at build time by font_embed from Debian's console fonts.\n";
  out += "#include \"devices/bios_fonts.h\"\n\nnamespace machine::fonts {\n\n";
  write_table(out, "kVga8x16", tall);
  write_table(out, "kVga8x8", small);
  out += "}  // namespace machine::fonts\n";
  return out;
}

constexpr const char* kProgram = "font_embed";

constexpr const char* kUsage =
    "usage: font_embed FONT8x16.psf FONT8x8.psf OUTPUT.cpp\n"
    "Writes the emulated video BIOS's character sets, in code page 437 order, from\n"
    "two PC Screen Fonts (8x16 and 8x8) as C++ source. Exit status: 0 when\n"
    "written; 1 when a font cannot be read or OUTPUT.cpp cannot be written; 2 for\n"
    "a bad option or not three files.\n";

constexpr programs::OptionSpec kOptions[] = {{"help", 'h', false}, {"version", '\0', false}};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = programs::arguments(argc, argv);
  programs::OptionReader reader(args, kOptions);
  std::vector<std::string> names;
  bool help = false;
  bool version = false;
  while (const auto item = reader.next()) {
    if (item->is_operand()) names.push_back(item->value);
    help = help || item->is("help");
    version = version || item->is("version");
  }
  if (!reader.error().empty()) return programs::refuse_usage(kProgram, reader.error());
  if (help) return programs::show_help(kProgram, kUsage);
  if (version) return programs::show_version(kProgram);
  if (names.size() != 3) return programs::refuse_usage(kProgram, "needs two fonts and the output's name");
  const auto tall = read_psf(names[0].c_str());
  const auto small = read_psf(names[1].c_str());
  if (!tall || tall->height != 16 || !small || small->height != 8) {
    std::fputs("font_embed: needs an 8x16 and an 8x8 PC Screen Font\n", stderr);
    return programs::kExitFailed;
  }
  const std::string source = font_source(*tall, *small);
  std::string error;
  if (!files::write_whole_file(
          names[2], {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()}, error)) {
    std::fprintf(stderr, "font_embed: %s\n", error.c_str());
    return programs::kExitFailed;
  }
  return programs::kExitOk;
}
