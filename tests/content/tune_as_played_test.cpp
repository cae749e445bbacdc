// The tune as the demo's own player plays it at the card's 10,000 samples a
// second: in tune, its lead above the accompaniment, and loud.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "blocks/data_file.h"
#include "format/file_bytes.h"
#include "mod/playback_rate.h"
#include "support/loudness.h"
#include "support/spectrum_peak.h"
#include "tune/demo_player.h"
#include "tune/module.h"
#include "tune/pitch.h"
#include "tune/tune_compiler.h"

namespace {

namespace tune = content::tune;

constexpr double kRate = 10'000.0;

const tune::Module& the_tune() {
  static const tune::Module module = [] {
    const auto path = std::filesystem::path(KYPSNOW_DATA_DIR) / "tune.txt";
    const auto text = content::read_file(path);
    return tune::compile_tune(std::string(text.begin(), text.end()), path.string());
  }();
  return module;
}

// Every note of one pass of the song with the length of the rows it plays
// in, as the set-speed effects make it.
struct PlayedNote {
  const tune::Cell* cell;
  std::uint16_t row_length;
};
std::vector<PlayedNote> notes_of(const tune::Module& module) {
  std::vector<PlayedNote> notes;
  std::uint16_t row_length = demo::kSpeedTable[demo::kDefaultSpeed];
  for (const auto order : module.orders) {
    for (const auto& row : module.patterns[order]) {
      bool ends = false;
      for (const auto& cell : row) {
        if (cell.effect == 0xF && cell.parameter < 31) row_length = demo::kSpeedTable[cell.parameter];
        ends = ends || cell.effect == 0xD;
      }
      for (const auto& cell : row) {
        if (cell.sample != 0 && cell.period > 5) notes.push_back({&cell, row_length});
      }
      if (ends) break;
    }
  }
  return notes;
}

TEST(TuneAsPlayed, EveryNoteIsWithinFourCentsOfAnA440PitchAtTheCardsRate) {
  const auto& module = the_tune();
  std::size_t pitched = 0;
  double worst = 0;
  for (const PlayedNote& note : notes_of(module)) {
    const auto& sample = module.samples[note.cell->sample - 1u];
    if (sample.cycle == 0) continue;
    ++pitched;
    const double played =
        tune::played_frequency(note.cell->period, sample.cycle, note.row_length, sample.loop_length);
    const int midi = static_cast<int>(std::lround(69 + 12 * std::log2(played / 440.0)));
    const double miss = tune::cents(played, tune::frequency_of(midi));
    worst = std::max(worst, std::abs(miss));
    EXPECT_LE(std::abs(miss), 4.0) << "period " << note.cell->period << " of sample "
                                   << int{note.cell->sample};
  }
  EXPECT_GT(pitched, 400u);
  std::printf("%zu pitched notes, the worst %.2f cents from its pitch\n", pitched, worst);
}

// The model of the player that the periods are chosen by, against what the
// player makes of the samples: each instrument's lowest and highest note in
// the tune, played for 16 rows, sounds at its pitch.
TEST(TuneAsPlayed, ARenderedNoteSoundsAtThePitchItWasWrittenFor) {
  const struct {
    const char* recipe;
    const char* low;
    const char* high;
  } cases[] = {
      {"musicbox", "g3", "d5"}, {"glockenspiel", "a3", "b5"}, {"flute", "d4", "g5"}, {"bass", "f#1", "d3"}};
  for (const auto& c : cases) {
    const std::string source = std::string("sample 1 x ") + c.recipe +
                               " volume 64\npart a speed 6 bar 16\n 0 x: " + c.low + "/16 | " + c.high +
                               "/16 |\nend\nsong a\n";
    const auto module = tune::compile_tune(source, c.recipe);
    const std::size_t row = demo::kSpeedTable[6];
    const auto played = tune::play_as_the_demo(tune::write_mod(module), 32 * row);
    for (int n = 0; n < 2; ++n) {
      std::vector<double> x;
      for (std::size_t i = 16 * row * static_cast<std::size_t>(n) + 500; i < 16 * row * (n + 1u) - 100; ++i) {
        x.push_back(played.samples[i] - 128.0);
      }
      const double wanted = tune::frequency_of(*tune::midi_of(n == 0 ? c.low : c.high));
      const auto& cell = module.patterns[0][16u * static_cast<std::size_t>(n)][0];
      const double model =
          tune::cents(tune::played_frequency(cell.period, module.samples[0].cycle,
                                             static_cast<std::uint16_t>(row), module.samples[0].loop_length),
                      wanted);
      const double measured = test::peak_cents(x, wanted, kRate);
      EXPECT_NEAR(measured, model, 0.5) << c.recipe << " note " << n;
      EXPECT_LE(std::abs(measured), 4.0) << c.recipe << " note " << n;
    }
  }
}

// The module with the notes of the channels not in `keep` taken out.
tune::Module only(tune::Module module, std::set<std::size_t> keep) {
  for (auto& pattern : module.patterns) {
    for (auto& row : pattern) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (keep.count(c) != 0) continue;
        row[c].sample = 0;
        row[c].period = 0;
        if (row[c].effect == 0xC) row[c] = {};
      }
    }
  }
  return module;
}

// One pass of the song as the demo plays it, as samples of full scale 1,
// with the song position of each.
struct Pass {
  std::vector<double> samples;
  std::vector<std::uint16_t> positions;
};
Pass one_pass(const tune::Module& module) {
  const auto played = tune::play_as_the_demo(tune::write_mod(module), 1'300'000);
  Pass pass;
  bool left_the_start = false;
  for (std::size_t r = 0; r + 1 < played.rows.size(); ++r) {
    const auto position = played.rows[r].order_position;
    if (position != 0) left_the_start = true;
    if (left_the_start && position == 0) break;
    for (std::size_t i = played.rows[r].first_sample; i < played.rows[r + 1].first_sample; ++i) {
      pass.samples.push_back((played.samples[i] - 128.0) / 128.0);
      pass.positions.push_back(position);
    }
  }
  return pass;
}

double section_loudness(const Pass& pass, const tune::Section& section) {
  std::vector<double> part;
  for (std::size_t i = 0; i < pass.samples.size(); ++i) {
    if (pass.positions[i] >= section.first_order &&
        pass.positions[i] < section.first_order + section.orders) {
      part.push_back(pass.samples[i]);
    }
  }
  return test::Loudness::integrated(part, kRate);
}

// One pass of the whole song and of each channel alone, made once.
struct Stems {
  Pass whole;
  std::array<Pass, tune::kChannels> channels;
};
const Stems& the_stems() {
  static const Stems stems = [] {
    const auto& module = the_tune();
    Stems made{one_pass(module), {}};
    for (std::size_t c = 0; c < tune::kChannels; ++c) made.channels[c] = one_pass(only(module, {c}));
    return made;
  }();
  return stems;
}

// Channel 0 carries the tune's melody throughout: in every section of the
// song (the introduction and each carol) it is the loudest channel by 3 to
// 6 LU, so the accompaniment is heard beside it. The whole is loud, its
// peak within 4.5 dB of full scale, and the last carol, the fullest, is
// louder than the first.
TEST(TuneAsPlayed, TheLeadLeadsTheAccompanimentByThreeToSixLuAndTheEndIsLoudest) {
  const auto& module = the_tune();
  const Stems& stems = the_stems();
  ASSERT_EQ(module.sections.size(), 5u);
  for (std::size_t s = 0; s < module.sections.size(); ++s) {
    const auto& section = module.sections[s];
    const double l = section_loudness(stems.channels[0], section);
    double loudest_other = -INFINITY;
    for (std::size_t c = 1; c < tune::kChannels; ++c)
      loudest_other = std::max(loudest_other, section_loudness(stems.channels[c], section));
    std::printf("section %zu: lead %.1f LUFS, loudest other channel %.1f\n", s, l, loudest_other);
    EXPECT_GE(l - loudest_other, 3.0) << "section " << s;
    EXPECT_LE(l - loudest_other, 6.0) << "section " << s;
  }
  const double loudness = test::Loudness::integrated(stems.whole.samples, kRate);
  double peak = 0;
  for (const double v : stems.whole.samples) peak = std::max(peak, std::abs(v));
  const double first = section_loudness(stems.whole, module.sections[1]);
  const double last = section_loudness(stems.whole, module.sections.back());
  std::printf("the whole: %.1f LUFS, peak %.1f dBFS; first carol %.1f LUFS, last %.1f\n", loudness,
              20 * std::log10(peak), first, last);
  EXPECT_GE(loudness, -19.0);
  EXPECT_GE(20 * std::log10(peak), -4.5);
  EXPECT_GE(last - first, 1.0);
}

// The mixer cannot ramp a volume, so a note that is cut while its wave is
// far from rest clicks. The samples start from rest and the tune lets a
// held note go in two steps, so on no channel does a row begin with a jump
// of more than half a channel's full swing (31 steps of the card's 256)
// beyond the steps on either side of it.
TEST(TuneAsPlayed, NoRowBeginsWithAClick) {
  const auto played = [](const tune::Module& module) {
    return tune::play_as_the_demo(tune::write_mod(module), 1'300'000);
  };
  const auto& module = the_tune();
  for (std::size_t c = 0; c < tune::kChannels; ++c) {
    const auto playback = played(only(module, {c}));
    const auto& x = playback.samples;
    int worst = 0;
    std::size_t worst_at = 0;
    for (const auto& row : playback.rows) {
      const std::size_t at = row.first_sample;
      if (at < 2 || at + 1 >= x.size()) continue;
      const auto step = [&](std::size_t i) { return std::abs(int{x[i]} - int{x[i - 1]}); };
      const int jump = step(at) - std::max(step(at - 1), step(at + 1));
      if (jump > worst) {
        worst = jump;
        worst_at = at;
      }
    }
    std::printf("channel %zu: the largest jump at a row's start %d, at %.3f s\n", c, worst,
                static_cast<double>(worst_at) / kRate);
    EXPECT_LE(worst, 15) << "channel " << c << " at " << static_cast<double>(worst_at) / kRate << " s";
  }
}

}  // namespace
