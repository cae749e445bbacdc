#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace content::tune {

// The tracker's 36 notes, C-1 to B-3, as Amiga periods: the lower the
// period, the higher the note.
inline constexpr std::array<std::uint16_t, 36> kPeriods{
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // C-1 to B-1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // C-2 to B-2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // C-3 to B-3
};
// The period at which drums play, the tracker's C-2.
inline constexpr std::uint16_t kDrumPeriod = 428;

// The demo's player at its 10,000 samples a second reads floor(93,312 /
// period) / 256 bytes of a sample for each output sample, except that the
// first output sample of each row repeats the last one of the row before:
// in rows of `row_length` samples it moves on at only row_length - 1 of
// them. (Drums are made for the reading speed alone.)
inline constexpr double kOutputRate = 10'000.0;
[[nodiscard]] double bytes_per_second(std::uint16_t period, std::uint16_t row_length = 0);

// How many bytes of a sample a tracker reads a second at `period`, from the
// Amiga's clock (PAL), as libopenmpt plays a module.
inline constexpr double kAmigaClock = 3'546'895.0;
[[nodiscard]] double tracker_bytes_per_second(std::uint16_t period);
// The tracker's period (of kPeriods) nearest to `period`: the note that a
// tracker, libopenmpt among them, shows and plays for it.
[[nodiscard]] std::uint16_t nearest_tracker_period(std::uint16_t period);

// A pitch written as a note name, a sharp (#) or flat (b) and an octave:
// "c4" is middle C, "f#3", "bb2". Its MIDI number (middle C is 60), or
// nothing if the text is not a pitch.
std::optional<int> midi_of(std::string_view name);

// The equal-tempered frequency of a MIDI note, A4 (69) at 440 Hz.
[[nodiscard]] double frequency_of(int midi);

// How far `played` is from `wanted`, in cents (hundredths of a semitone).
[[nodiscard]] double cents(double played, double wanted);

// The frequency that the demo's player makes of a sample whose waveform
// repeats every `cycle` bytes, played at `period` in rows of `row_length`.
// When it loops, `loop_length` bytes at a time, each turn of the loop drops
// the whole bytes by which the position has passed the loop's end, which
// makes a fast-running loop a little longer.
[[nodiscard]] double played_frequency(std::uint16_t period, double cycle, std::uint16_t row_length,
                                      std::size_t loop_length = 0);

// The period (from 6 to 4095) at which the player comes closest to
// `frequency` with such a sample in rows of that length.
[[nodiscard]] std::uint16_t best_period(double frequency, double cycle, std::uint16_t row_length,
                                        std::size_t loop_length = 0);

// A note as the tune plays it: its MIDI pitch and the length of its rows.
struct TuneNote {
  int midi = 0;
  std::uint16_t row_length = 0;
};

// The largest miss, in cents, of the notes at their best periods.
[[nodiscard]] double worst_miss(std::span<const TuneNote> notes, double cycle, std::size_t loop_length);

}  // namespace content::tune
