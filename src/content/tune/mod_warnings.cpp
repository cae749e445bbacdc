// The warnings: what the demo's player does otherwise than a tracker. The
// player sets the volume (Cxx), breaks patterns (Dxx), jumps (Bxx), slides
// up and down (1xx, 2xx) and sets the speed (F01-F1E, as a row length of
// its own); every other effect it leaves out.
#include "tune/mod_warnings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "format/listing.h"
#include "format/numbers.h"
#include "mod/channel_volume.h"
#include "mod/playback_rate.h"

namespace content::tune {

namespace {

using namespace mod_format;

constexpr std::size_t kRows = 64;
constexpr std::size_t kChannels = 4;
constexpr std::uint8_t kSlideDown = 0x2;
constexpr std::uint8_t kPositionJump = 0xB;
constexpr std::uint8_t kSetVolume = 0xC;
constexpr std::uint8_t kPatternBreak = 0xD;
constexpr std::uint8_t kExtended = 0xE;
constexpr std::uint8_t kSetSpeed = 0xF;
constexpr std::uint8_t kDemoSpeedLimit = 31;   // the demo ignores set-speed parameters from 31 on
constexpr std::uint8_t kFirstTempo = 32;       // a tracker reads these as the tempo
constexpr std::size_t kShortestDemoLoop = 10;  // bytes; shorter loops the demo plays once
constexpr std::size_t kNoLoop = 2;             // ProTracker's loop of one word: none
constexpr int kTrackerSpeed = 6;
constexpr int kTrackerTempo = 125;
constexpr double kRowLengthTolerance = 0.02;
// Rows that together run less than this much longer or shorter than a
// tracker's, such as one row between a speed and its tempo, are not heard.
constexpr double kHeardDriftMs = 50;

// A byte in two hexadecimal digits, as trackers show effect parameters.
std::string hex(std::uint8_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

template <typename Numbers>
std::string numbers(std::string_view one, std::string_view many, const Numbers& values) {
  std::vector<std::string> items;
  for (const auto value : values) items.push_back(std::to_string(value));
  return std::string(items.size() == 1 ? one : many) + " " + listed(items);
}

struct Unplayed {
  std::string_view form;
  std::string_view name;
  std::string_view result;
};

// The effects 0-F that the demo does not play; an empty form for those it
// plays, and for E, whose kinds follow.
constexpr std::array<Unplayed, 16> kUnplayed{{
    {"0xy", "arpeggio", "only the note itself sounds"},
    {},
    {},
    {"3xy", "portamento to note", "the note jumps to its pitch at once"},
    {"4xy", "vibrato", "the note sounds without it"},
    {"5xy", "portamento to note and volume slide",
     "the note jumps to its pitch at once and keeps its volume"},
    {"6xy", "vibrato and volume slide", "the note sounds without vibrato and keeps its volume"},
    {"7xy", "tremolo", "the note sounds without it"},
    {"8xx", "panning", "the demo plays in mono"},
    {"9xx", "sample offset", "the sample starts from its beginning"},
    {"Axy", "volume slide", "the volume stays as it is"},
    {},
    {},
    {},
    {},
    {},
}};

constexpr std::array<Unplayed, 16> kUnplayedExtended{{
    {"E0x", "filter", "nothing changes, as it is an Amiga's sound filter"},
    {"E1x", "fine slide up", "the pitch stays"},
    {"E2x", "fine slide down", "the pitch stays"},
    {"E3x", "glissando control", "nothing changes"},
    {"E4x", "vibrato waveform", "nothing changes"},
    {"E5x", "set finetune", "the note sounds without the finetune"},
    {"E6x", "pattern loop", "the rows play once"},
    {"E7x", "tremolo waveform", "nothing changes"},
    {"E8x", "panning", "the demo plays in mono"},
    {"E9x", "retrigger", "the note sounds once"},
    {"EAx", "fine volume slide up", "the volume stays"},
    {"EBx", "fine volume slide down", "the volume stays"},
    {"ECx", "note cut", "the note sounds on"},
    {"EDx", "note delay", "the note starts with the row"},
    {"EEx", "pattern delay", "the row is not repeated"},
    {"EFx", "invert loop", "nothing changes"},
}};

// The extended effects that do nothing in a tracker either with x = 0.
bool extended_does_nothing(std::uint8_t parameter) {
  constexpr std::array<std::uint8_t, 7> kIdleAtZero{0x1, 0x2, 0x9, 0xA, 0xB, 0xD, 0xE};
  return (parameter & 0x0F) == 0 &&
         std::find(kIdleAtZero.begin(), kIdleAtZero.end(), parameter >> 4) != kIdleAtZero.end();
}

std::string not_played(const Unplayed& effect) {
  return "effect " + std::string(effect.form) + " (" + std::string(effect.name) +
         ") is not played by the demo; " + std::string(effect.result);
}

// The volume of 0-64 that the demo plays for a volume byte above 64.
int demo_volume(std::uint8_t volume) {
  const int channel = demo::channel_volume(volume);
  return channel == 0 ? 0 : channel + 1;
}

struct EffectNote {
  std::string text;
  bool played = false;  // played, but otherwise than a tracker does
};

std::optional<EffectNote> played_otherwise(const ModCell& cell) {
  const std::uint8_t p = cell.parameter;
  switch (cell.effect) {
    case kSlideDown:
      if (p != 0) return std::nullopt;
      return EffectNote{
          "effect 200 (slide down by 0): the demo slides the pitch down a little, a tracker not at all",
          true};
    case kPositionJump:
      return EffectNote{"effect Bxx (position jump to order " + std::to_string(p) +
                            "): the demo jumps as it reaches the row, so the row is not played and order " +
                            std::to_string(p) +
                            "'s row 0 sounds in its place; move the jump a row down to keep it",
                        true};
    case kSetVolume:
      if (p <= 64) return std::nullopt;
      return EffectNote{"effect Cxx (volume " + std::to_string(p) +
                            ", above 64): a tracker plays volume 64, the demo " +
                            std::to_string(demo_volume(p)),
                        true};
    case kPatternBreak: {
      const int row = (p >> 4) * 10 + (p & 0x0F);
      if (row == 0 || row >= static_cast<int>(kRows)) return std::nullopt;
      return EffectNote{"effect Dxx (pattern break to row " + std::to_string(row) +
                            "): the demo goes on at row 0 of the next position",
                        true};
    }
    case kSetSpeed:
      if (p == 0) {
        return EffectNote{
            "effect F00 (stop): a tracker stops the song here; the demo plays on with rows of " +
                std::to_string((demo::kSpeedTable[0] + 5) / 10) + " ms",
            true};
      }
      if (p == kDemoSpeedLimit) {
        return EffectNote{"effect F1F (speed 31) is not played by the demo; the rows keep their length",
                          false};
      }
      return std::nullopt;  // speeds and tempos: see the row lengths
    default:
      return std::nullopt;
  }
}

std::optional<EffectNote> effect_note(const ModCell& cell) {
  if (cell.effect == 0 && cell.parameter == 0) return std::nullopt;
  if (cell.effect == kExtended) {
    if (extended_does_nothing(cell.parameter)) return std::nullopt;
    return EffectNote{not_played(kUnplayedExtended[cell.parameter >> 4]), false};
  }
  if (!kUnplayed[cell.effect].form.empty()) return EffectNote{not_played(kUnplayed[cell.effect]), false};
  return played_otherwise(cell);
}

// The rows of a pattern that are played: up to the first that breaks or
// jumps, that one included.
std::size_t rows_played(std::span<const std::uint8_t> mod, std::size_t pattern) {
  for (std::size_t row = 0; row < kRows; ++row) {
    for (std::size_t channel = 0; channel < kChannels; ++channel) {
      const std::uint8_t effect = cell_at(mod, pattern, row, channel).effect;
      if (effect == kPatternBreak || effect == kPositionJump) return row + 1;
    }
  }
  return kRows;
}

// The song's patterns, each with the order positions that play it, in the
// order in which the song first plays them.
std::vector<std::pair<std::size_t, std::vector<std::size_t>>> song_patterns(const ModLayout& layout) {
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> patterns;
  for (std::size_t position = 0; position < layout.song_length; ++position) {
    const std::size_t pattern = layout.orders[position];
    auto found =
        std::find_if(patterns.begin(), patterns.end(), [&](const auto& p) { return p.first == pattern; });
    if (found == patterns.end()) {
      patterns.push_back({pattern, {}});
      found = std::prev(patterns.end());
    }
    found->second.push_back(position);
  }
  return patterns;
}

std::string where(const std::vector<std::size_t>& positions, std::size_t pattern) {
  return numbers("order", "orders", positions) + " (pattern " + std::to_string(pattern) + ")";
}

class WarningList {
 public:
  WarningList(std::span<const std::uint8_t> mod, const ModLayout& layout, std::string_view file_name)
      : mod_(mod), layout_(layout), name_(file_name), patterns_(song_patterns(layout)) {}

  std::vector<std::string> run(std::size_t patterns) {
    trailing_bytes(patterns);
    effects();
    row_lengths();
    samples();
    summary();
    return lines_;
  }

 private:
  void add(const std::string& text) { lines_.push_back(name_ + ": " + text); }

  void trailing_bytes(std::size_t patterns) {
    const std::size_t size = layout_.size_with(patterns);
    if (mod_.size() <= size) return;
    add("the " + with_commas(mod_.size() - size) + " bytes after the last sample are no part of the module");
  }

  // One line for each pattern, channel and kind of effect, naming its rows.
  void effects() {
    for (const auto& [pattern, positions] : patterns_) {
      std::map<std::tuple<std::size_t, std::string, bool>, std::vector<std::size_t>> found;
      std::vector<std::tuple<std::size_t, std::string, bool>> in_order;
      const std::size_t rows = rows_played(mod_, pattern);
      for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t channel = 0; channel < kChannels; ++channel) {
          const ModCell cell = cell_at(mod_, pattern, row, channel);
          if (cell.sample != 0 && cell.sample <= kSampleCount) used_samples_.insert(cell.sample);
          const auto note = effect_note(cell);
          if (!note) continue;
          ++(note->played ? cells_played_otherwise_ : cells_not_played_);
          const auto key = std::make_tuple(channel, note->text, note->played);
          if (found.find(key) == found.end()) in_order.push_back(key);
          found[key].push_back(row);
        }
      }
      for (const auto& key : in_order) {
        add(where(positions, pattern) + ", " + numbers("row", "rows", found[key]) + ", channel " +
            std::to_string(std::get<0>(key) + 1) + ": " + std::get<1>(key));
      }
    }
  }

  // The song walked through as both a tracker and the demo time it; a line
  // for each speed and tempo whose rows the demo plays at another length.
  void row_lengths() {
    for (const TimedStretch& stretch : differing_row_lengths()) {
      const Timing& t = stretch.timing;
      const double tracker = tracker_row_ms(t);
      const double demo = demo_row_ms(t.demo_speed);
      // How much faster or slower the song's pace is.
      const long percent = std::lround((std::max(demo, tracker) / std::min(demo, tracker) - 1) * 100);
      add("from order " + std::to_string(stretch.position) + " (pattern " + std::to_string(stretch.pattern) +
          "), row " + std::to_string(stretch.row) + " (" + count_of(stretch.rows, "row", "rows") +
          " in all): speed " + std::to_string(t.speed) + " at tempo " + std::to_string(t.tempo) +
          " gives rows of " + ms(tracker) + " in a tracker; the demo, which has no tempo, plays them " +
          ms(demo) + " long (" + std::to_string(percent) + "% " + (demo > tracker ? "slower" : "faster") +
          "). " + advice(tracker, t.demo_speed));
    }
  }

  struct Timing {
    int speed = kTrackerSpeed;
    int tempo = kTrackerTempo;
    int demo_speed = demo::kDefaultSpeed;
    friend bool operator==(const Timing&, const Timing&) = default;
  };
  // The rows played with one timing: where the first is, and how many.
  struct TimedStretch {
    Timing timing;
    std::size_t position = 0;
    std::size_t pattern = 0;
    std::size_t row = 0;
    std::size_t rows = 0;
  };

  // The timings whose rows the demo plays at another length than a tracker,
  // where the difference adds up to a length that is heard.
  std::vector<TimedStretch> differing_row_lengths() const {
    std::vector<TimedStretch> differing;
    Timing timing;
    for (std::size_t position = 0; position < layout_.song_length; ++position) {
      const std::size_t pattern = layout_.orders[position];
      const std::size_t rows = rows_played(mod_, pattern);
      for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t channel = 0; channel < kChannels; ++channel) {
          set_timing(timing, cell_at(mod_, pattern, row, channel));
        }
        if (std::abs(demo_row_ms(timing.demo_speed) / tracker_row_ms(timing) - 1) <= kRowLengthTolerance) {
          continue;
        }
        auto found = std::find_if(differing.begin(), differing.end(),
                                  [&](const TimedStretch& d) { return d.timing == timing; });
        if (found == differing.end())
          found = differing.insert(differing.end(), {timing, position, pattern, row, 0});
        ++found->rows;
      }
    }
    std::erase_if(differing, [](const TimedStretch& d) {
      const double drift =
          std::abs(demo_row_ms(d.timing.demo_speed) - tracker_row_ms(d.timing)) * static_cast<double>(d.rows);
      return drift < kHeardDriftMs;
    });
    return differing;
  }

  static void set_timing(Timing& timing, const ModCell& cell) {
    if (cell.effect != kSetSpeed || cell.parameter == 0) return;
    if (cell.parameter >= kFirstTempo) {
      timing.tempo = cell.parameter;
    } else {
      timing.speed = cell.parameter;
    }
    if (cell.parameter < kDemoSpeedLimit) timing.demo_speed = cell.parameter;
  }

  static double tracker_row_ms(const Timing& timing) { return 2500.0 * timing.speed / timing.tempo; }
  static double demo_row_ms(int speed) { return demo::kSpeedTable[static_cast<std::size_t>(speed)] / 10.0; }
  static std::string ms(double length) { return std::to_string(std::lround(length)) + " ms"; }

  // The tempo that gives a tracker's rows at `speed` the demo's length.
  static long tracker_tempo(int speed) { return std::lround(2500.0 * speed / demo_row_ms(speed)); }
  static std::string tempo_effect(long tempo) {
    return "tempo " + std::to_string(tempo) + " (F" + hex(static_cast<std::uint8_t>(tempo)) + ")";
  }

  // What to write: the tempo that makes a tracker play the demo's rows, and
  // the demo's speed whose rows come nearest to the tracker's.
  static std::string advice(double tracker_ms, int demo_speed) {
    constexpr int kLastTimedSpeed = 15;
    std::vector<std::string> ways;
    if (demo_speed > kLastTimedSpeed) {
      ways.push_back("the demo plays speeds 16 to 30 as rows of " + ms(demo_row_ms(demo_speed)));
    } else {
      ways.push_back("to hear in a tracker what the demo plays, set " +
                     tempo_effect(tracker_tempo(demo_speed)));
    }
    int best = 1;
    for (int speed = 1; speed <= kLastTimedSpeed; ++speed) {
      if (std::abs(demo_row_ms(speed) - tracker_ms) < std::abs(demo_row_ms(best) - tracker_ms)) best = speed;
    }
    if (best != demo_speed) {
      ways.push_back("for the demo's rows nearest to " + ms(tracker_ms) + ", use speed " +
                     std::to_string(best) + " (F" + hex(static_cast<std::uint8_t>(best)) + ", " +
                     ms(demo_row_ms(best)) + ") with " + tempo_effect(tracker_tempo(best)) + " for trackers");
    }
    std::string text = ways[0];
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    for (std::size_t i = 1; i < ways.size(); ++i) text += "; or, " + ways[i];
    return text;
  }

  // The samples that the song plays, where the demo takes their loop or
  // volume otherwise than a tracker.
  void samples() {
    for (const std::uint8_t number : used_samples_) {
      const ModSample& sample = layout_.samples[number - 1u];
      if (sample.length == 0) continue;
      if (sample.volume > 64) {
        add("sample " + sample.label() + " has volume " + std::to_string(sample.volume) +
            ", above 64: a tracker plays volume 64, the demo " +
            std::to_string(demo_volume(static_cast<std::uint8_t>(sample.volume))));
      }
      if (sample.loop_length > kNoLoop && sample.loop_length < kShortestDemoLoop) {
        add("sample " + sample.label() + " loops over " + std::to_string(sample.loop_length) +
            " bytes; the demo plays loops of 10 bytes or more, so the sample sounds once and stops: "
            "make the loop 10 bytes or longer");
      } else if (sample.loop_length >= kShortestDemoLoop && sample.loop_start >= sample.length) {
        add("sample " + sample.label() + "'s loop starts at byte " + with_commas(sample.loop_start) +
            ", at or past its end at " + with_commas(sample.length) +
            ": the demo plays the sample once, without the loop");
      }
    }
  }

  void summary() {
    if (lines_.empty()) return;
    std::string text = count_of(lines_.size(), "warning", "warnings");
    std::vector<std::string> parts;
    if (cells_not_played_ > 0) {
      parts.push_back(count_of(cells_not_played_, "cell with an effect", "cells with effects") +
                      " the demo does not play");
    }
    if (cells_played_otherwise_ > 0) {
      parts.push_back(count_of(cells_played_otherwise_, "cell with an effect", "cells with effects") +
                      " it plays otherwise");
    }
    if (!parts.empty()) text += ": " + listed(parts);
    add(text);
  }

  std::span<const std::uint8_t> mod_;
  const ModLayout& layout_;
  std::string name_;
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> patterns_;
  std::set<std::uint8_t> used_samples_;
  std::size_t cells_not_played_ = 0;
  std::size_t cells_played_otherwise_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> tune_warnings(std::span<const std::uint8_t> mod, const ModLayout& layout,
                                       std::size_t patterns, std::string_view file_name) {
  return WarningList(mod, layout, file_name).run(patterns);
}

}  // namespace content::tune
