#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kypdat::tune {

// The tracker's 36 notes, C-1 to B-3, as Amiga periods: the lower the
// period, the higher the note.
inline constexpr std::array<std::uint16_t, 36> kPeriods{
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // C-1 to B-1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // C-2 to B-2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // C-3 to B-3
};
// The note that plays a sample at the rate it was made for.
inline constexpr int kReferenceNote = 12;  // C-2

// A pitch written as a note name, a sharp (#) or flat (b) and an octave:
// "c4" is middle C, "f#3", "bb2". Its MIDI number (middle C is 60), or
// nothing if the text is not a pitch.
std::optional<int> midi_of(std::string_view name);

}  // namespace kypdat::tune
