// Stand-ins for the card's pieces that other branches build; see the header.
#include "card/pieces_pending.h"

#include <algorithm>
#include <cctype>

#include "assets/card_layout.h"
#include "blocks/card_block.h"
#include "card/card_content.h"
#include "format/build_error.h"
#include "format/file_bytes.h"

namespace content {

namespace card = demo::card_layout;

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
