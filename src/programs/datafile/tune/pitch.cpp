#include "datafile/tune/pitch.h"

namespace kypdat::tune {

std::optional<int> midi_of(std::string_view name) {
  static constexpr std::array<int, 7> kSemitone{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2 || name.size() > 3 || name[0] < 'a' || name[0] > 'g') return std::nullopt;
  int semitone = kSemitone[static_cast<std::size_t>(name[0] - 'a')];
  std::size_t at = 1;
  if (name.size() == 3) {
    if (name[1] == '#') {
      ++semitone;
    } else if (name[1] == 'b') {
      --semitone;
    } else {
      return std::nullopt;
    }
    at = 2;
  }
  if (name[at] < '0' || name[at] > '8') return std::nullopt;
  return 12 * (name[at] - '0' + 1) + semitone;
}

}  // namespace kypdat::tune
