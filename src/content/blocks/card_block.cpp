#include "blocks/card_block.h"

#include <algorithm>

#include "assets/card_layout.h"
#include "format/build_error.h"
#include "format/numbers.h"
#include "logo/model_check.h"

namespace content {

namespace {

using namespace demo::card_layout;

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void check_credits(const std::string& credits) {
  if (credits.empty() || credits.back() != '$') {
    throw BuildError("card credits: the text must end in \"$\", where DOS stops printing");
  }
  if (credits.size() > kCardCreditsMostBytes) {
    throw BuildError("card credits: " + with_commas(credits.size()) + " bytes, " +
                     with_commas(credits.size() - kCardCreditsMostBytes) + " more than the " +
                     with_commas(kCardCreditsMostBytes) + " the demo has room for: shorten them");
  }
}

void check_counts(const LogoSolid& logo) {
  const std::size_t vertices = logo.vertices.size();
  const std::size_t faces = logo.faces.size();
  if (vertices > kCardLogoVertexCapacity || faces > kCardLogoFaceCapacity) {
    throw BuildError("card logo: " + with_commas(vertices) + " vertices and " + with_commas(faces) +
                     " faces; the demo has room for " + with_commas(kCardLogoVertexCapacity) + " and " +
                     with_commas(kCardLogoFaceCapacity) + ": choose simpler letters");
  }
  if (logo.face_sizes.size() != faces || logo.fixed_colours.size() != faces) {
    throw BuildError("card logo: " + with_commas(faces) + " faces, but " +
                     with_commas(logo.face_sizes.size()) + " sizes and " +
                     with_commas(logo.fixed_colours.size()) + " colours");
  }
}

void put_logo(std::vector<std::uint8_t>& out, const LogoSolid& logo) {
  const demo::LogoModel model = demo_model(logo);
  put_u16(out, model.vertex_count);
  put_u16(out, model.face_count);
  for (std::size_t v = 0; v < model.vertex_count; ++v) {
    for (const std::int16_t c : {model.vertices[v].x, model.vertices[v].y, model.vertices[v].z}) {
      put_u16(out, static_cast<std::uint16_t>(c));
    }
  }
  for (std::size_t f = 0; f < model.face_count; ++f) {
    for (std::size_t i = 0; i < 4; ++i) put_u16(out, i < model.face_sizes[f] ? model.faces[f][i] : 0u);
  }
  for (std::size_t f = 0; f < model.face_count; ++f)
    out.push_back(static_cast<std::uint8_t>(model.face_sizes[f]));
  for (std::size_t f = 0; f < model.face_count; ++f) out.push_back(model.fixed_colours[f]);
  for (const demo::LetterRange& letter : logo.letters) {
    for (const int n : {letter.first_vertex, letter.vertex_count, letter.first_face, letter.face_count}) {
      put_u16(out, static_cast<std::uint32_t>(n));
    }
    out.push_back(letter.wall_colour);
    out.push_back(letter.cap_colour);
  }
}

}  // namespace

// The same checks as the card part's logo gets.
demo::LogoModel demo_model(const LogoSolid& logo) {
  check_counts(logo);
  demo::LogoModel model;
  model.vertex_count = static_cast<std::uint16_t>(logo.vertices.size());
  model.face_count = static_cast<std::uint16_t>(logo.faces.size());
  std::copy(logo.vertices.begin(), logo.vertices.end(), model.vertices.begin());
  std::copy(logo.faces.begin(), logo.faces.end(), model.faces.begin());
  std::copy(logo.face_sizes.begin(), logo.face_sizes.end(), model.face_sizes.begin());
  std::copy(logo.fixed_colours.begin(), logo.fixed_colours.end(), model.fixed_colours.begin());
  if (const auto problem = demo::check_logo_model(model, logo.letters)) {
    throw BuildError("card logo: " + *problem);
  }
  return model;
}

std::vector<std::uint8_t> card_block(const CardContent& card) {
  if (card.empty()) return {};
  if (card.credits) check_credits(*card.credits);
  std::vector<std::uint8_t> out(std::begin(kCardTag), std::end(kCardTag));
  const std::uint16_t sections = (card.lines ? kCardHasLines : 0) | (card.credits ? kCardHasCredits : 0) |
                                 (card.logo ? kCardHasLogo : 0);
  put_u16(out, sections);
  if (card.lines) {
    for (const auto& line : *card.lines) out.insert(out.end(), line.begin(), line.end());
  }
  if (card.credits) {
    put_u16(out, static_cast<std::uint32_t>(card.credits->size()));
    out.insert(out.end(), card.credits->begin(), card.credits->end());
  }
  if (card.logo) put_logo(out, *card.logo);
  return out;
}

}  // namespace content
