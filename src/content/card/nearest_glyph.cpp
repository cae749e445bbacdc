#include "card/nearest_glyph.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace content {

namespace {

// A run of code points that all look most like one text of the font's.
struct LookAlike {
  char32_t first;
  char32_t last;
  std::string_view instead;
};

// In order of code point, no two runs overlapping.
// clang-format off
constexpr auto kLookAlikes = std::to_array<LookAlike>({
    {U'\t', U'\t', " "},
    {U'_', U'_', "-"},
    {U'`', U'`', "'"},
    {U'{', U'{', "("},
    {U'|', U'|', "!"},
    {U'}', U'}', ")"},
    {U'~', U'~', "-"},
    {0xA0, 0xA0, " "},       // no-break space
    {0xA1, 0xA1, "!"},       // ¡
    {0xAB, 0xAB, "<"},       // «
    {0xAD, 0xAD, "-"},       // soft hyphen
    {0xB4, 0xB4, "'"},       // ´
    {0xB7, 0xB7, "."},       // ·
    {0xBB, 0xBB, ">"},       // »
    {0xBF, 0xBF, "?"},       // ¿
    {0xC0, 0xC5, "A"},       // À to Å
    {0xC6, 0xC6, "AE"},      // Æ
    {0xC7, 0xC7, "C"},       // Ç
    {0xC8, 0xCB, "E"},       // È to Ë
    {0xCC, 0xCF, "I"},       // Ì to Ï
    {0xD0, 0xD0, "D"},       // Ð
    {0xD1, 0xD1, "N"},       // Ñ
    {0xD2, 0xD6, "O"},       // Ò to Ö
    {0xD7, 0xD7, "X"},       // ×
    {0xD8, 0xD8, "O"},       // Ø
    {0xD9, 0xDC, "U"},       // Ù to Ü
    {0xDD, 0xDD, "Y"},       // Ý
    {0xDE, 0xDE, "TH"},      // Þ
    {0xDF, 0xDF, "SS"},      // ß
    {0xE0, 0xE5, "A"},       // à to å
    {0xE6, 0xE6, "AE"},      // æ
    {0xE7, 0xE7, "C"},       // ç
    {0xE8, 0xEB, "E"},       // è to ë
    {0xEC, 0xEF, "I"},       // ì to ï
    {0xF0, 0xF0, "D"},       // ð
    {0xF1, 0xF1, "N"},       // ñ
    {0xF2, 0xF6, "O"},       // ò to ö
    {0xF7, 0xF7, "/"},       // ÷
    {0xF8, 0xF8, "O"},       // ø
    {0xF9, 0xFC, "U"},       // ù to ü
    {0xFD, 0xFD, "Y"},       // ý
    {0xFE, 0xFE, "TH"},      // þ
    {0xFF, 0xFF, "Y"},       // ÿ
    {0x100, 0x105, "A"},     // Ā to ą
    {0x106, 0x10D, "C"},     // Ć to č
    {0x10E, 0x111, "D"},     // Ď to đ
    {0x112, 0x11B, "E"},     // Ē to ě
    {0x11C, 0x123, "G"},     // Ĝ to ģ
    {0x124, 0x127, "H"},     // Ĥ to ħ
    {0x128, 0x131, "I"},     // Ĩ to ı
    {0x132, 0x133, "IJ"},    // Ĳ ĳ
    {0x134, 0x135, "J"},     // Ĵ ĵ
    {0x136, 0x138, "K"},     // Ķ to ĸ
    {0x139, 0x142, "L"},     // Ĺ to ł
    {0x143, 0x14B, "N"},     // Ń to ŋ
    {0x14C, 0x151, "O"},     // Ō to ő
    {0x152, 0x153, "OE"},    // Œ œ
    {0x154, 0x159, "R"},     // Ŕ to ř
    {0x15A, 0x161, "S"},     // Ś to š
    {0x162, 0x167, "T"},     // Ţ to ŧ
    {0x168, 0x173, "U"},     // Ũ to ų
    {0x174, 0x175, "W"},     // Ŵ ŵ
    {0x176, 0x178, "Y"},     // Ŷ to Ÿ
    {0x179, 0x17E, "Z"},     // Ź to ž
    {0x2000, 0x200A, " "},   // typographic spaces
    {0x2010, 0x2015, "-"},   // hyphens and dashes
    {0x2018, 0x201B, "'"},   // single quotation marks
    {0x201C, 0x201F, "\""},  // double quotation marks
    {0x2022, 0x2022, "*"},   // bullet
    {0x2026, 0x2026, "..."}, // ellipsis
    {0x2032, 0x2032, "'"},   // prime
    {0x2033, 0x2033, "\""},  // double prime
    {0x2039, 0x2039, "<"},   // ‹
    {0x203A, 0x203A, ">"},   // ›
    {0x20AC, 0x20AC, "EUR"}, // €
    {0x2122, 0x2122, "TM"},  // ™
    {0x2212, 0x2212, "-"},   // minus
    {0x2605, 0x2606, "^"},   // ★ ☆: the font's star
    {0x2721, 0x2727, "^"},   // stars
    {0x2731, 0x2734, "*"},   // heavy asterisks
    {0x2744, 0x2746, "^"},   // snowflakes
});
// clang-format on

}  // namespace

std::optional<std::string> nearest_glyph(char32_t code) {
  const auto run = std::lower_bound(kLookAlikes.begin(), kLookAlikes.end(), code,
                                    [](const LookAlike& alike, char32_t c) { return alike.last < c; });
  if (run == kLookAlikes.end() || code < run->first) return std::nullopt;
  return std::string(run->instead);
}

}  // namespace content
