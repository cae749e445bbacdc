/*
 * Turns note names into MIDI numbers and frequencies, and finds the Amiga period that brings the
 * demo's player nearest to a pitch. played_frequency models the player: it takes the reading speed
 * from bytes_per_second and corrects it for loops. best_period tries periods against that model,
 * and worst_miss repeats this over a set of notes, which lets the compiler compare cycle lengths.
 * The functions share no state.
 */
#include "tune/pitch.h"

#include <algorithm>
#include <cmath>

#include "mod/playback_rate.h"

namespace content::tune {

namespace {

constexpr std::uint32_t kStepNumerator = demo::kStepNumeratorTable[1];  // at 10,000 Hz
constexpr int kLowestPeriod = 6;
constexpr int kHighestPeriod = 4095;

}  // namespace

double bytes_per_second(std::uint16_t period, std::uint16_t row_length) {
  const double moving = row_length == 0 ? 1.0 : (row_length - 1.0) / row_length;
  // The integer division must come before the cast, to round as the player does: periods 427 and
  // 428 both give a step of 218.
  return static_cast<double>(kStepNumerator / period) / 256.0 * kOutputRate * moving;
}

double tracker_bytes_per_second(std::uint16_t period) { return kAmigaClock / period; }

std::uint16_t nearest_tracker_period(std::uint16_t period) {
  const auto distance = [period](std::uint16_t p) {
    // Logarithms compare ratios, so equal intervals above and below count the same.
    return std::abs(std::log(static_cast<double>(p) / period));
  };
  return *std::min_element(kPeriods.begin(), kPeriods.end(),
                           [&](std::uint16_t a, std::uint16_t b) { return distance(a) < distance(b); });
}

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
  // Octaves start at c, so "bb2" is 12 * 3 + 10 = 46, and "cb4" falls to 59, the same as "b3".
  return 12 * (name[at] - '0' + 1) + semitone;
}

double frequency_of(int midi) { return 440.0 * std::exp2((midi - 69) / 12.0); }

double cents(double played, double wanted) { return 1200.0 * std::log2(played / wanted); }

double played_frequency(std::uint16_t period, double cycle, std::uint16_t row_length,
                        std::size_t loop_length) {
  const double frequency = bytes_per_second(period, row_length) / cycle;
  if (loop_length == 0) return frequency;
  // How far the position passes the loop's end is spread evenly over one
  // output sample's move; of it, the whole bytes are lost.
  const double move = static_cast<double>(kStepNumerator / period) / 256.0;
  const double whole = std::floor(move);
  // The mean of the whole bytes passed: a move of 2.5 loses (1 + 2 * 0.5) / 2.5 = 0.8; a move
  // below 1 loses none.
  const double lost = (whole * (whole - 1) / 2 + whole * (move - whole)) / move;
  const auto loop = static_cast<double>(loop_length);
  return frequency * loop / (loop + lost);
}

std::uint16_t best_period(double frequency, double cycle, std::uint16_t row_length, std::size_t loop_length) {
  // The step that would be exact, and the periods around the one that gives it.
  const double step = frequency * cycle * 256.0 / kOutputRate;
  // Only a first guess, as it leaves out the repeated sample and the loop's loss: 440 Hz with a
  // cycle of 32 gives step 360.4 and period 258, so 255 to 261 are tried.
  const auto near = static_cast<int>(static_cast<double>(kStepNumerator) / step);
  std::uint16_t best = 0;
  double best_miss = 0;
  for (int period = std::max(kLowestPeriod, near - 3); period <= std::min(kHighestPeriod, near + 3);
       ++period) {
    const auto p = static_cast<std::uint16_t>(period);
    const double miss = std::abs(cents(played_frequency(p, cycle, row_length, loop_length), frequency));
    // Here 0 means that no period has been tried; among equal misses the lowest period stays.
    if (best == 0 || miss < best_miss) {
      best = p;
      best_miss = miss;
    }
  }
  return best;
}

double worst_miss(std::span<const TuneNote> notes, double cycle, std::size_t loop_length) {
  // Stays 0 when there are no notes.
  double worst = 0;
  for (const TuneNote& note : notes) {
    const double wanted = frequency_of(note.midi);
    const std::uint16_t period = best_period(wanted, cycle, note.row_length, loop_length);
    const double played = played_frequency(period, cycle, note.row_length, loop_length);
    worst = std::max(worst, std::abs(cents(played, wanted)));
  }
  return worst;
}

}  // namespace content::tune
