#include "text/line_table.h"

#include "text/makers.h"

namespace demo {

namespace {

consteval CentredLine credit_line(const Maker& maker) {
  return CentredLine({maker.first_role, ": @", maker.handle, "@"});
}

// Entries 0 to 47; 48 shows 47 again, 49 shows 46. Each line is a whole
// thought, read in the third of a second it stands clean between two fades.
// clang-format off
constexpr std::array<CentredLine, 48> kOwnLines = {{
    "GREETINGS FROM KYP!",
    "HELLO, DEAR VIEWER!",
    "PULL UP A CHAIR.",
    "POUR SOME COCOA.",
    "LET IT SNOW!",
    "A CARD ON A DISK!",
    "NOW IN 256 COLOURS!",
    "COPY IT FOR A PAL!",
    "WHO MADE ALL THIS?",
    credit_line(kMakers[0]),
    credit_line(kMakers[1]),
    credit_line(kMakers[2]),
    credit_line(kMakers[3]),
    "POWERED BY COCOA!",
    "MADE BY MOONLIGHT.",
    "NO BUGS WERE HURT.",
    "HI, SANTA'S ELVES!",
    "HELLO, RUDOLPH!",
    "HUGS TO FROSTY!",
    "WAVES TO THE YETI!",
    "HI, MRS CLAUS!",
    "SANTA HAS A 486 DX!",
    "BLAME THE ELVES!",
    "HI, NORTH POLE BBS!",
    "HI TO ALL SYSOPS!",
    "HI, TINSEL TEAM!",
    "AVOID YELLOW SNOW!",
    "MIND THE ICICLES!",
    "NO COAL FOR YOU!",
    "TURN THE VOLUME UP!",
    "STAY FOR THE SNOW!",
    "A KEY ENDS THE FUN.",
    "POSTCARDS WELCOME!",
    "SNOWBALLS AT DAWN!",
    "WISHING YOU SNOW!",
    "PRESENTS FOR ALL!",
    "EAT MORE COOKIES!",
    "WARM SOCKS TO ALL!",
    "KEEP THE FIRE LIT.",
    "STAY WARM, FRIENDS!",
    "HUGS TO YOUR FOLKS!",
    "PEACE ON EARTH.",
    "BE MERRY AND BRIGHT",
    "HAPPY NEW YEAR!",
    "SWEET DREAMS!",
    "THANKS FOR WATCHING",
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
