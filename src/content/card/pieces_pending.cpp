// Stand-ins for the card's pieces that other branches build; see the header.
#include "card/pieces_pending.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <memory>

#include "assets/card_layout.h"
#include "blocks/card_block.h"
#include "card/card_content.h"
#include "format/build_error.h"
#include "format/file_bytes.h"

namespace content {

namespace card = demo::card_layout;

// stand-in until card-letters lands
LogoSolid block_letters(std::string_view three) {
  if (three != "KYP") throw BuildError("block letters are not built yet: only KYP can be the logo");
  return our_logo();
}

// stand-in until card-letters lands
std::string logo_obj_text(const LogoSolid& logo) {
  std::string out = "# kypsnow logo: " + std::to_string(logo.vertices.size()) + " vertices, " +
                    std::to_string(logo.faces.size()) + " faces\n";
  for (const demo::Vec3& v : logo.vertices)
    out += "v " + std::to_string(v.x) + ' ' + std::to_string(v.y) + ' ' + std::to_string(v.z) + '\n';
  for (std::size_t f = 0; f < logo.faces.size(); ++f) {
    out += "usemtl colour" + std::to_string(logo.fixed_colours[f]) + "\nf";
    for (std::size_t i = 0; i < logo.face_sizes[f]; ++i) out += ' ' + std::to_string(logo.faces[f][i] + 1);
    out += '\n';
  }
  return out;
}

namespace {

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

}  // namespace

// stand-in until card-picture lands
IndexedImage picture_from_file(const std::filesystem::path& path, std::vector<std::string>&) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  const std::string name = path.string();
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    throw BuildError(name + ": not a PNG; only indexed PNGs of 320 x 200 can be read yet");
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  reader.info = png_create_info_struct(reader.png);
  if (reader.png == nullptr || reader.info == nullptr) throw BuildError(name + ": cannot read PNG");
  struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
  } source{&bytes, 0};
  png_set_read_fn(reader.png, &source, [](png_structp png, png_bytep data, png_size_t length) {
    auto* from = static_cast<Source*>(png_get_io_ptr(png));
    if (from->at + length > from->bytes->size()) png_error(png, "the file ends early");
    std::copy_n(from->bytes->begin() + static_cast<std::ptrdiff_t>(from->at), length, data);
    from->at += length;
  });
  IndexedImage image(320, 200);
  // libpng reports its errors by a long jump back to here.
  if (setjmp(png_jmpbuf(reader.png)) != 0) throw BuildError(name + ": a broken PNG");
  png_read_info(reader.png, reader.info);
  const bool fits = png_get_color_type(reader.png, reader.info) == PNG_COLOR_TYPE_PALETTE &&
                    png_get_bit_depth(reader.png, reader.info) == 8 &&
                    png_get_image_width(reader.png, reader.info) == 320 &&
                    png_get_image_height(reader.png, reader.info) == 200 &&
                    png_get_interlace_type(reader.png, reader.info) == PNG_INTERLACE_NONE;
  if (!fits) throw BuildError(name + ": only indexed PNGs of 320 x 200, 8 bits deep, can be read yet");
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(reader.png, reader.info, &colours, &count);
  for (int i = 0; i < count; ++i)
    image.set_colour(static_cast<std::uint8_t>(i), colours[i].red >> 2, colours[i].green >> 2,
                     colours[i].blue >> 2);
  std::vector<std::uint8_t> row(320);
  for (int y = 0; y < 200; ++y) {
    png_read_row(reader.png, row.data(), nullptr);
    for (int x = 0; x < 320; ++x) image.set(x, y, row[static_cast<std::size_t>(x)]);
  }
  return image;
}

// stand-in until card-picture lands
std::vector<std::uint8_t> indexed_png_bytes(const IndexedImage& image) {
  std::vector<std::uint8_t> out;
  PngWriter writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  writer.info = png_create_info_struct(writer.png);
  if (writer.png == nullptr || writer.info == nullptr) throw BuildError("cannot write a PNG");
  if (setjmp(png_jmpbuf(writer.png)) != 0) throw BuildError("cannot write a PNG");
  png_set_write_fn(writer.png, &out, append_bytes, flush_nothing);
  png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const auto widen = [](std::uint8_t v) { return static_cast<png_byte>((v << 2) | (v >> 4)); };
    colours[i] = {widen(image.palette[i * 3]), widen(image.palette[i * 3 + 1]),
                  widen(image.palette[i * 3 + 2])};
  }
  png_set_PLTE(writer.png, writer.info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(writer.png, writer.info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) row[static_cast<std::size_t>(x)] = image.at(x, y);
    png_write_row(writer.png, row.data());
  }
  png_write_end(writer.png, writer.info);
  return out;
}

// stand-in until card-tune lands
TuneReport check_tune(std::span<const std::uint8_t> mod, std::string_view file_name) {
  constexpr std::size_t kTagAt = 1080;
  constexpr std::size_t kRoom = 54'834;
  const bool tagged = mod.size() >= kTagAt + 4 && mod[kTagAt] == 'M' && mod[kTagAt + 1] == '.' &&
                      mod[kTagAt + 2] == 'K' && mod[kTagAt + 3] == '.';
  if (!tagged)
    throw BuildError(std::string(file_name) + ": not a 4-channel 31-sample MOD (no \"M.K.\" at byte 1080)");
  if (mod.size() > kRoom)
    throw BuildError(std::string(file_name) + " is " + std::to_string(mod.size()) +
                     " bytes; the tune's room is " + std::to_string(kRoom) + ": it must lose " +
                     std::to_string(mod.size() - kRoom));
  return {};
}

// stand-in until card-font lands
std::array<char, 21> card_line(std::string_view text, const LineSource& where, std::span<const std::string>,
                               std::vector<std::string>&) {
  const std::string at = where.file + ":" + std::to_string(where.line) + ":1: ";
  if (text.empty() || text.size() > 19)
    throw BuildError(at + "line " + std::to_string(where.line) + " has " + std::to_string(text.size()) +
                     " characters; 1 to 19 fit");
  std::array<char, 21> line{};
  line.fill(' ');
  std::size_t blanks = (23 - text.size()) / 2;
  std::size_t next = 0;
  if (text.size() % 2 == 0) {
    line[next++] = '\x01';
    blanks = (22 - text.size()) / 2;
  }
  next += blanks;
  for (const char c : text) line[next++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line;
}

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

// stand-in until card-demo lands
std::vector<std::uint8_t> card_block(const CardContent& content) {
  if (content.empty()) return {};
  std::vector<std::uint8_t> out(std::begin(card::kCardTag), std::end(card::kCardTag));
  std::uint16_t sections = 0;
  if (content.lines) sections |= card::kCardHasLines;
  if (content.credits) sections |= card::kCardHasCredits;
  if (content.logo) sections |= card::kCardHasLogo;
  put16(out, sections);
  if (content.lines) {
    for (const auto& line : *content.lines) out.insert(out.end(), line.begin(), line.end());
  }
  if (content.credits) {
    if (content.credits->size() > card::kCardCreditsMostBytes || content.credits->empty() ||
        content.credits->back() != '$')
      throw BuildError("the credits text must end in '$' and take at most 1,024 bytes");
    put16(out, static_cast<std::uint32_t>(content.credits->size()));
    out.insert(out.end(), content.credits->begin(), content.credits->end());
  }
  if (content.logo) {
    const LogoSolid& logo = *content.logo;
    if (logo.vertices.size() > card::kCardLogoVertexCapacity ||
        logo.faces.size() > card::kCardLogoFaceCapacity)
      throw BuildError("the logo has more vertices or faces than the card can hold");
    put16(out, static_cast<std::uint32_t>(logo.vertices.size()));
    put16(out, static_cast<std::uint32_t>(logo.faces.size()));
    for (const demo::Vec3& v : logo.vertices) {
      put16(out, static_cast<std::uint16_t>(v.x));
      put16(out, static_cast<std::uint16_t>(v.y));
      put16(out, static_cast<std::uint16_t>(v.z));
    }
    for (const auto& face : logo.faces) {
      for (const std::uint16_t corner : face) put16(out, corner);
    }
    for (std::size_t f = 0; f < logo.faces.size(); ++f) {
      out.push_back(logo.face_sizes[f]);
      out.push_back(logo.fixed_colours[f]);
    }
    for (const demo::LetterRange& letter : logo.letters) {
      put16(out, static_cast<std::uint32_t>(letter.first_vertex));
      put16(out, static_cast<std::uint32_t>(letter.vertex_count));
      put16(out, static_cast<std::uint32_t>(letter.first_face));
      put16(out, static_cast<std::uint32_t>(letter.face_count));
      out.push_back(letter.wall_colour);
      out.push_back(letter.cap_colour);
    }
  }
  return out;
}

}  // namespace content
