#include "text/line_table.h"

#include "text/makers.h"

namespace demo {

namespace {

consteval CentredLine credit_line(const Maker& maker) {
  return CentredLine({maker.first_role, ": @", maker.handle, "@"});
}

// Entries 0 to 47; 48 shows 47 again, 49 shows 46.
// clang-format off
constexpr std::array<CentredLine, 48> kOwnLines = {{
    "GREETINGS FROM KYP!",
    "HELLO, DEAR VIEWER!",
    "PULL UP A CHAIR,",
    "POUR SOME COCOA",
    "AND WATCH THE SNOW.",
    "THIS LITTLE DEMO IS",
    "OUR CHRISTMAS CARD",
    "TO ALL OUT THERE.",
    "THE LOGO TURNS IN",
    "3D, FLAT SHADED,",
    "SORTED AND DRAWN",
    "BACK TO FRONT.",
    "149 FLAKES OF SNOW",
    "FALL WITH THE WIND",
    "AND PILE UP BELOW.",
    "THIS TEXT FADES BY",
    "THE PALETTE ALONE:",
    "NOT A PIXEL MOVES.",
    "THE TUNE IS A MOD,",
    "MIXED AT 10,000 HZ",
    "ON A SOUND BLASTER.",
    "NOW, THE CREDITS:",
    credit_line(kMakers[0]),
    credit_line(kMakers[1]),
    credit_line(kMakers[2]),
    credit_line(kMakers[3]),
    "SPECIAL THANKS TO",
    "THE BUGS",
    "FOR MANY A NIGHT.",
    "GREETINGS GO OUT TO",
    "THE ELVES UP NORTH,",
    "RUDOLPH'S TEAM,",
    "FROSTY THE SNOWMAN,",
    "AND THE GINGERBREAD",
    "CREW AT THE BAKERY.",
    "DID YOU KNOW?",
    "IT TOOK 42 MUGS",
    "OF COCOA AND SEVEN",
    "COLD NIGHTS.",
    "WRITE TO US AT",
    "BOX 1, NORTH POLE.",
    "PRESS A KEY TO END,",
    "OR STAY AND ENJOY",
    "THE SNOW A LITTLE.",
    "MAY YOUR DAYS BE",
    "MERRY AND BRIGHT!",
    "SEE YOU NEXT YEAR!",
    "* MERRY CHRISTMAS *",
}};
// clang-format on

constexpr std::array<std::string_view, kLineCount> table_of(const std::array<CentredLine, 48>& own) {
  std::array<std::string_view, kLineCount> table{};
  for (std::size_t entry = 0; entry < own.size(); ++entry) table[entry] = own[entry].view();
  table[48] = table[47];
  table[49] = table[46];
  return table;
}

}  // namespace

const std::array<std::string_view, kLineCount> kLineTable = table_of(kOwnLines);

}  // namespace demo
