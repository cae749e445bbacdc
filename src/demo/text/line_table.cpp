#include "text/line_table.h"

namespace kyp {

namespace {

constexpr std::string_view kSeeYou =
    "\x01"
    " SEE YOU NEXT YEAR! ";
constexpr std::string_view kMerryChristmas = " * MERRY CHRISTMAS * ";

}  // namespace

// clang-format off
const std::array<std::string_view, kLineCount> kLineTable = {
    " GREETINGS FROM KYP! ",
    "\x01" "HELLO THERE, VIEWER!",
    "\x01" "  PULL UP A CHAIR,  ",
    "   POUR SOME COCOA   ",
    " AND WATCH THE SNOW. ",
    " THIS LITTLE DEMO IS ",
    "\x01" " OUR CHRISTMAS CARD ",
    "TO EVERYONE OUT THERE",
    "THE LOGO TURNS IN 3D,",
    " FLAT SHADED, SORTED ",
    "\x01" "DRAWN BACK TO FRONT.",
    "\x01" " 149 FLAKES OF SNOW ",
    "\x01" " FALL WITH THE WIND ",
    "\x01" " AND PILE UP BELOW. ",
    "\x01" " THIS TEXT FADES BY ",
    "\x01" " THE PALETTE ALONE: ",
    "\x01" "NOT ONE PIXEL MOVES.",
    "\x01" " THE TUNE IS A MOD, ",
    "\x01" " MIXED AT 10,000 HZ ",
    " ON A SOUND BLASTER. ",
    "\x01" "NOW FOR THE CREDITS:",
    "  CODE: @FROSTBYTE@  ",
    "  LOGO: @POLYGONIA@  ",
    "\x01" " MUSIC: @JINGLEBIT@ ",
    "\x01" " FONT: @PIXELMOOSE@ ",
    "  SNOW: @DRIFTWOOD@  ",
    "  SPECIAL THANKS TO  ",
    "\x01" "      THE BUGS      ",
    "FOR MANY LATE NIGHTS.",
    " GREETINGS GO OUT TO ",
    "THE ELVES AT THE POLE",
    "RUDOLPH AND THE TEAM,",
    "\x01" " FROSTY THE SNOWMAN ",
    " AND THE GINGERBREAD ",
    " CREW AT THE BAKERY. ",
    "DID YOU KNOW? IT TOOK",
    "\x01" "42 MUGS OF COCOA AND",
    "\x01" " SEVEN COLD NIGHTS. ",
    "\x01" "   WRITE TO US AT   ",
    "BOX 1, THE NORTH POLE",
    "PRESS A KEY TO LEAVE,",
    "  OR STAY AND ENJOY  ",
    "\x01" " THE SNOW A LITTLE. ",
    "\x01" "  MAY YOUR DAYS BE  ",
    "  MERRY AND BRIGHT,  ",
    "AND YOUR NIGHTS CALM.",
    kSeeYou,
    kMerryChristmas,
    kMerryChristmas,
    kSeeYou,
};
// clang-format on

}  // namespace kyp
