// Stand-ins for the card's pieces that other branches build; see the header.
#include "card/pieces_pending.h"

#include <cctype>

#include "card/card_content.h"
#include "format/build_error.h"

namespace content {

// stand-in until card-font lands
std::array<char, 21> card_line(std::string_view text, const LineSource& where, std::span<const std::string>,
                               std::vector<std::string>&) {
  const std::string at = where.file + ":" + std::to_string(where.line) + ":1: ";
  // The length is tested before any cell is written: 20 characters would begin at cell 2 and need
  // cell 21, past the end of the array.
  if (text.empty() || text.size() > 19)
    throw BuildError(at + "line " + std::to_string(where.line) + " has " + std::to_string(text.size()) +
                     " characters; 1 to 19 fit");
  std::array<char, 21> line{};
  line.fill(' ');
  // For an odd length, 7 letters get (23 - 7) / 2 = 8 blanks and fill cells 8 to 14.
  std::size_t blanks = (23 - text.size()) / 2;
  std::size_t next = 0;
  if (text.size() % 2 == 0) {
    // An even length puts this code in cell 0: 4 letters then follow 9 blanks, in cells 10 to 13.
    line[next++] = '\x01';
    blanks = (22 - text.size()) / 2;
  }
  next += blanks;
  for (const char c : text) line[next++] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line;
}

}  // namespace content
