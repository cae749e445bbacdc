/*
 * Works out what a card changes of the demo's own content: it compares the card's lines, credits
 * and letters with ours and leaves unset what is equal. Lines are compared as bare texts, the
 * credits as a finished screen, the logo by its letters alone. The functions for our own makers,
 * lines and logo give the demo's fixed tables in the form that a card uses.
 */
#include "card/card_content.h"

#include <algorithm>
#include <cctype>

#include "card/line_text.h"
#include "letters/block_letters.h"
#include "logo/logo_model.h"
#include "shell/closing.h"
#include "text/line_table.h"
#include "text/makers.h"

namespace content {

namespace {

constexpr std::string_view kOurLetters = "KYP";

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A line of the table without its centring: no half space, no blanks around.
std::string text_of(std::string_view entry) {
  // The \x01 is skipped at the front only; an entry of nothing but blanks and marks gives an empty
  // text.
  const std::size_t first = entry.find_first_not_of(" \x01");
  if (first == std::string_view::npos) return {};
  const std::size_t last = entry.find_last_not_of(' ');
  return std::string(entry.substr(first, last - first + 1));
}

// Only the card's side is put in capitals, so our lines written in small letters still count as
// ours. The number must match too: a card with fewer lines has its own table.
bool lines_are_ours(const CardFolder& card) {
  const std::vector<std::string> ours = our_line_texts();
  if (card.lines.size() != ours.size()) return false;
  return std::equal(card.lines.begin(), card.lines.end(), ours.begin(),
                    [](const CardText& line, const std::string& own) { return upper(line.text) == own; });
}

}  // namespace

std::vector<CardMaker> our_makers() {
  std::vector<CardMaker> makers;
  for (const demo::Maker& maker : demo::kMakers)
    makers.push_back({std::string(maker.handle),
                      std::string(maker.first_role) + " and " + std::string(maker.second_role)});
  return makers;
}

LogoSolid our_logo() {
  const demo::LogoModel& model = demo::logo_model();
  LogoSolid logo;
  // Only the entries within the model's counts are copied, so the three lists kept per face end up
  // equally long.
  logo.vertices.assign(model.vertices.begin(), model.vertices.begin() + model.vertex_count);
  logo.faces.assign(model.faces.begin(), model.faces.begin() + model.face_count);
  for (std::size_t face = 0; face < model.face_count; ++face)
    logo.face_sizes.push_back(static_cast<std::uint8_t>(model.face_sizes[face]));
  logo.fixed_colours.assign(model.fixed_colours.begin(), model.fixed_colours.begin() + model.face_count);
  logo.letters = demo::logo_letters();
  return logo;
}

std::vector<std::string> our_line_texts() {
  std::vector<std::string> texts;
  for (std::size_t entry = 0; entry < kMostCardLines; ++entry)
    texts.push_back(text_of(demo::kLineTable[entry]));
  return texts;
}

// card_content() compares this with the demo's own screen character by character, so a changed
// blank or line end here would give every card its own credits. "code and snowfall" by Frostbyte
// becomes "Code and snowfall: Frostbyte".
std::string credits_text(std::string_view letters, std::span<const CardMaker> makers) {
  std::string text = "\r\n" + std::string(letters) + "  Christmas Demo\r\n";
  for (const CardMaker& maker : makers) {
    std::string did = maker.did;
    if (!did.empty()) did.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(did.front())));
    text += did + ": " + maker.handle + "\r\n";
  }
  return text + std::string(demo::kCreditsEnd);
}

std::array<std::array<char, 21>, 50> card_line_table(const CardFolder& card, Notes& notes) {
  std::vector<std::string> handles;
  for (const CardMaker& maker : card.settings.makers) handles.push_back(maker.handle);
  std::vector<std::array<char, 21>> centred;
  LineNotes line_notes;
  for (const CardText& line : card.lines)
    centred.push_back(card_line(line.text, {card.lines_file, line.line}, handles, line_notes));
  notes.insert(notes.end(), line_notes.notes.begin(), line_notes.notes.end());
  std::array<std::array<char, 21>, 50> table{};
  for (std::size_t entry = 0; entry < kMostCardLines; ++entry) table[entry] = centred[entry % centred.size()];
  table[48] = table[47];
  table[49] = table[46];
  return table;
}

CardContent card_content(const CardFolder& card, Notes& notes) {
  CardContent content;
  // A card with our lines never gets to card_line_table(), so it adds no notes about them.
  if (!lines_are_ours(card)) content.lines = card_line_table(card, notes);
  const std::string credits = credits_text(card.settings.letters, card.settings.makers);
  if (credits != demo::kCreditsText) content.credits = credits;
  if (card.settings.letters != kOurLetters) content.logo = block_letters(card.settings.letters);
  return content;
}

std::string card_title(const CardFolder& card) {
  if (card.settings.title) return *card.settings.title;
  return card.lines.front().text;
}

}  // namespace content
