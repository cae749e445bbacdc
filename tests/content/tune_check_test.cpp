// A person's own module as the card's tune: refused with the figures when
// the demo cannot play it, and explained where the demo plays it otherwise
// than a tracker does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "format/build_error.h"
#include "format/file_bytes.h"
#include "support/mod_fixture.h"
#include "tune/mod_check.h"
#include "tune/module.h"
#include "tune/tune_compiler.h"

namespace {

using content::tune::check_tune;
using Bytes = std::vector<std::uint8_t>;
using test::ModFixture;

constexpr std::uint8_t kVibrato = 0x4;
constexpr std::uint8_t kSetSpeed = 0xF;
constexpr std::uint16_t kPeriod = 428;  // C-2 in a tracker

// Sample headers follow the 20-byte title, 30 bytes each with the name in the first 22; sample 7
// starts at 20 + 6 * 30 = 200. The number counts from 1. The zero fill clears the fixture's own
// name first, and a name longer than 22 would run into the sample's length.
void name_sample(Bytes& bytes, std::size_t number, const std::string& name) {
  const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(20 + (number - 1) * 30);
  std::fill_n(at, 22, '\0');
  std::copy(name.begin(), name.end(), at);
}

// A module that the demo plays as a tracker does: one looped sample, a note
// on each channel, and the speed with the tempo that gives a tracker the
// demo's rows (speed 6: 132 ms, tempo 114).
ModFixture small_tune() {
  ModFixture mod;
  // 16 words are 32 bytes, which must match the data given, and the loop covers the whole sample.
  mod.samples[0] = {16, 64, 0, 16, Bytes(32, 0x40)};
  mod.put(0, 0, 0, ModFixture::cell(1, kPeriod, kSetSpeed, 6));
  // The same effect sets the speed for small parameters and the tempo from 32 up, so the pair
  // needs two channels. A tracker's row lasts speed * 2500 / tempo ms: 6 * 2500 / 114 is 131.6,
  // close enough to the demo's 132 to bring no warning.
  mod.put(0, 0, 1, ModFixture::cell(1, kPeriod, kSetSpeed, 114));
  mod.put(0, 16, 2, ModFixture::cell(1, kPeriod, 0xC, 40));
  mod.put(0, 32, 3, ModFixture::cell(1, kPeriod, 0x1, 4));
  return mod;
}

// The name goes into the finished bytes, so that messages about sample 1 can be expected to quote
// 'lead'.
Bytes bytes_of(const ModFixture& mod) {
  Bytes bytes = mod.bytes();
  name_sample(bytes, 1, "lead");
  return bytes;
}

// Gives the text of the refusal. A module that passes gives \"(taken)\", which no expected message
// is part of, so a missing refusal fails with readable text. An exception of another type goes
// through to the test.
std::string refusal(const Bytes& bytes) {
  try {
    check_tune(bytes, "tune.mod");
  } catch (const content::BuildError& error) {
    return error.what();
  }
  return "(taken)";
}

TEST(TuneCheck, ASmallModuleThatUsesWhatThePlayerPlaysPassesWithoutWarnings) {
  const auto report = check_tune(bytes_of(small_tune()), "tune.mod");
  EXPECT_EQ(report.warnings, std::vector<std::string>{});
  EXPECT_EQ(report.tag, "M.K.");
  // The header is 1,084 bytes, one pattern is 64 rows of 4 channels at 4 bytes a cell, and the
  // sample adds its 32.
  EXPECT_EQ(report.module_size, 1084u + 1024u + 32u);
  EXPECT_EQ(report.positions, 1u);
  EXPECT_EQ(report.patterns, 1u);
  EXPECT_EQ(report.samples, 1u);
  EXPECT_EQ(report.sample_bytes, 32u);
}

TEST(TuneCheck, TheOtherFourChannelTagsAreTaken) {
  for (const auto tag : {"M!K!", "FLT4", "4CHN"}) {
    ModFixture mod = small_tune();
    // Four characters are copied without the terminating zero, since the tag is exactly four
    // bytes.
    std::copy_n(tag, 4, mod.tag.begin());
    EXPECT_EQ(check_tune(bytes_of(mod), "tune.mod").tag, tag);
  }
}

// A file saved by a program that counts its patterns from the song's
// positions only, not from the whole order list, is read as the demo reads it.
TEST(TuneCheck, OrderEntriesAfterTheSongsEndNamingPatternsTheFileDoesNotHoldAreIgnored) {
  ModFixture mod = small_tune();
  // The song has one position, so entry 5 is never played, and the file holds only pattern 0. The
  // case \"patterns after the song's end\" below differs in that the file really holds the extra
  // patterns.
  mod.orders[5] = 9;
  EXPECT_EQ(check_tune(bytes_of(mod), "tune.mod").patterns, 1u);
}

// One file that must be refused. The file is a function, so its bytes are built only when the test
// reaches the case, not while the table is set up.
struct Refusal {
  const char* what;
  std::function<Bytes()> file;
  std::string message;  // a part of the message
};

Bytes with_tag(const char* tag) {
  ModFixture mod = small_tune();
  std::copy_n(tag, 4, mod.tag.begin());
  return bytes_of(mod);
}

// Fills the file with spaces and lays the signature over them at the given byte. The signature
// must end within the size, as nothing here checks it.
Bytes text_file(const std::string& start, std::size_t at, std::size_t size) {
  Bytes bytes(size, ' ');
  std::copy(start.begin(), start.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  return bytes;
}

// A 15-sample module: title, 15 sample headers, song length, orders, one
// pattern at byte 600 and a sample of 32 bytes.
Bytes soundtracker_module() {
  // The title's 20 bytes and 15 headers of 30 put the song length at byte 470; one more byte and
  // 128 orders bring the pattern to byte 600. Byte 1,080, where a tag would be, then falls inside
  // the zeroed pattern.
  Bytes bytes(600 + 1024 + 32, 0);
  // The length is a big-endian word at offset 22 of the header, so a small value goes into its
  // second byte. The volume is at offset 25.
  bytes[20 + 22 + 1] = 16;  // sample 1: 16 words
  bytes[20 + 25] = 64;
  bytes[470] = 1;
  return bytes;
}

// Builds a module from pairs of a sample number, counted from 1, and a length in words. Only
// sample 1 is played, in the pattern that first_order names; the names stay the fixture's own,
// since name_sample is not called.
Bytes sized_samples(std::uint8_t first_order,
                    const std::vector<std::pair<std::size_t, std::uint16_t>>& words) {
  ModFixture mod;
  mod.orders[0] = first_order;
  mod.put(first_order, 0, 0, ModFixture::cell(1, kPeriod));
  for (const auto& [number, length] : words) {
    // The data is twice the length in words, so 0xFFFF gives 131,070 bytes, more than a 16-bit
    // count could hold.
    mod.samples[number - 1] = {length, 64, 0, 1, Bytes(2u * length, 0)};
  }
  return mod.bytes();
}

Bytes too_large_module() {
  // Two patterns and 27,240 words of samples make 1,084 + 2,048 + 54,480 = 57,612 bytes, which is
  // 2,778 more than the 54,834 that fit. Starting the song at pattern 1 leaves pattern 0 unused,
  // so the message can suggest dropping it. Sample 1, the smallest with 8,000 bytes, must stay out
  // of the three largest.
  Bytes bytes = sized_samples(1, {{1, 4000}, {2, 7000}, {3, 10240}, {7, 6000}});
  name_sample(bytes, 1, "lead");
  name_sample(bytes, 2, "pad");
  name_sample(bytes, 3, "bells");
  name_sample(bytes, 7, "bass");
  return bytes;
}

// Changes only the order list and its length, while the file still holds a single pattern. For
// order 1 playing pattern 64, the refusal must therefore name the demo's limit on patterns and not
// call the file cut short.
Bytes with_song(std::uint8_t song_length, std::size_t order, std::uint8_t pattern) {
  ModFixture mod = small_tune();
  mod.song_length = song_length;
  mod.orders[order] = pattern;
  return bytes_of(mod);
}

// Defined before kRefusals because that table joins it into its messages while it is being
// initialised, and objects in one source file are initialised in the order they are written.
const std::string kPlays = "; the demo plays 4-channel, 31-sample MODs (the M.K. kind that ProTracker saves)";

// A message need only contain the text given, so some rows stop before kPlays, and the last one
// stops before the size of the sample store.
const std::vector<Refusal> kRefusals{
    {"eight channels", [] { return with_tag("8CHN"); },
     "tune.mod is an 8-channel MOD (tag \"8CHN\")" + kPlays},
    {"six channels", [] { return with_tag("6CHN"); }, "tune.mod is a 6-channel MOD (tag \"6CHN\")" + kPlays},
    {"sixteen channels", [] { return with_tag("16CH"); }, "tune.mod is a 16-channel MOD (tag \"16CH\")"},
    {"Falcon's eight", [] { return with_tag("FLT8"); }, "tune.mod is an 8-channel MOD (tag \"FLT8\")"},
    {"XM", [] { return text_file("Extended Module: carol", 0, 2000); },
     "tune.mod is an XM module (FastTracker 2)" + kPlays},
    {"S3M", [] { return text_file("SCRM", 44, 2000); },
     "tune.mod is an S3M module (Scream Tracker 3)" + kPlays},
    {"IT", [] { return text_file("IMPM", 0, 2000); }, "tune.mod is an IT module (Impulse Tracker)" + kPlays},
    {"Soundtracker", soundtracker_module,
     "tune.mod is a 15-sample Soundtracker module (it has no tag at byte 1,080)" + kPlays},
    {"shorter than a header", [] { return Bytes(500, 1); },
     "tune.mod is no MOD: 500 bytes, fewer than the 1,084 of a MOD's header" + kPlays},
    {"no tag", [] { return text_file("", 0, 2000); }, "byte 1,080 holds \"    \", not a MOD's tag"},
    {"patterns cut short",
     [] {
       ModFixture mod = small_tune();
       // The highest pattern named decides how many there must be: 2 means three patterns, ending
       // at 1,084 + 3 * 1,024 = 4,156, while the file has 2,140 bytes.
       mod.orders[0] = 2;
       return bytes_of(mod);
     },
     "tune.mod is cut short: its 3 patterns take bytes 1,084 to 4,156, but the file ends at byte 2,140"},
    {"a sample cut short",
     [] {
       Bytes bytes = bytes_of(small_tune());
       // Taking 10 bytes off the end leaves the header and pattern whole, so the shortage falls on
       // the sample's data alone.
       bytes.erase(bytes.end() - 10, bytes.end());
       return bytes;
     },
     "tune.mod is cut short: sample 1 'lead' (32 bytes) runs to byte 2,140, but the file ends at "
     "byte 2,130; 10 bytes are missing"},
    {"no room", too_large_module,
     "tune.mod is 57,612 bytes; 54,834 fit: 2,778 bytes must go. Largest samples: 3 'bells' 20,480 "
     "bytes, 2 'pad' 14,000 bytes and 7 'bass' 12,000 bytes. Shorten samples, or downsample them (at "
     "half the rate a sample takes half the bytes, its notes an octave lower), or drop unused "
     "patterns (pattern 0, 1,024 bytes each, is not in the song)."},
    {"no positions", [] { return with_song(0, 0, 0); },
     "tune.mod: the song has no positions (its length is 0)"},
    {"beyond the order list", [] { return with_song(200, 0, 0); },
     "tune.mod: the song's length is 200; a MOD's order list has 128 positions"},
    {"more positions than the loader reads", [] { return with_song(70, 0, 0); },
     "tune.mod: the song has 70 positions; the demo reads the first 64 of the order list: shorten "
     "the song by 6"},
    {"a pattern beyond the store", [] { return with_song(2, 1, 64); },
     "tune.mod: order 1 plays pattern 64; the demo holds patterns 0 to 63"},
    {"patterns after the song's end",
     [] {
       ModFixture mod = small_tune();
       mod.orders[5] = 2;
       // The file now truly holds three patterns. Counting one from the song's positions would put
       // the start of the samples 2,048 bytes too early.
       mod.patterns.resize(3);
       return bytes_of(mod);
     },
     "tune.mod: order list entry 5, after the song's 1 position, names pattern 2, so the file holds "
     "3 patterns; the demo counts 1 from the song's positions and would read pattern bytes as "
     "samples: remove patterns 1 to 2 or clear the order list after the song's end"},
    {"a sample beyond the player's longest",
     [] {
       return sized_samples(0, {{1, 0xFFFF}});
     },
     "tune.mod: sample 1 'SSSSSSSSSSSSSSSSSSSSSS' is 131,070 bytes; the demo's player holds at most "
     "65,534 bytes of a sample"},
    {"samples beyond the sample store",
     [] {
       // 32,767 words are 65,534 bytes, exactly the longest sample the player holds, so each
       // passes by itself and only the sum is too much. The expected total is 4 * 65,536, two
       // bytes more for each sample than its data.
       return sized_samples(0, {{1, 32767}, {2, 32767}, {3, 32767}, {4, 32767}});
     },
     "tune.mod: the samples take 262,144 bytes in the demo's sample store of "},
};

TEST(TuneCheck, RefusesWhatTheDemoCannotPlayWithTheFigures) {
  for (const Refusal& refused : kRefusals) {
    const std::string message = refusal(refused.file());
    EXPECT_NE(message.find(refused.message), std::string::npos)
        << refused.what << ":\n  " << message << "\nlacks\n  " << refused.message;
  }
}

// One change to a fresh small_tune and the complete list of warnings it must bring, in order, with
// the closing tally as the last line. An empty list means no warnings and no tally either.
struct Warned {
  const char* what;
  std::function<void(ModFixture&)> change;
  std::vector<std::string> lines;  // without the file's name
};

// Like kPlays, this has to be initialised before the table that joins it into its lines.
const std::string kVibratoLine = "effect 4xy (vibrato) is not played by the demo; the note sounds without it";

const std::vector<Warned> kWarnings{
    {"a vibrato at order 1, row 4, channel 3",
     [](ModFixture& mod) {
       mod.song_length = 2;
       mod.orders[1] = 1;
       // Orders, patterns and rows are counted from 0 in the messages but channels from 1, so
       // index 2 is reported as channel 3.
       mod.put(1, 4, 2, ModFixture::cell(1, kPeriod, kVibrato, 0x44));
     },
     {"order 1 (pattern 1), row 4, channel 3: " + kVibratoLine,
      "1 warning: 1 cell with an effect the demo does not play"}},
    {"vibratos in rows of a pattern that two positions play",
     [](ModFixture& mod) {
       mod.song_length = 3;
       mod.orders[1] = 1;
       mod.patterns.resize(2);
       // The song plays patterns 0, 1 and 0. Rows with the same effect on one channel share a
       // line, and the tally counts cells in the pattern, so these three and the one on channel 4
       // make 4 although each is played twice.
       for (const std::size_t row : {4, 8, 12}) mod.put(0, row, 0, ModFixture::cell(0, 0, kVibrato, 0x21));
       mod.put(0, 8, 3, ModFixture::cell(0, 0, kVibrato, 0x21));
     },
     {"orders 0 and 2 (pattern 0), rows 4, 8 and 12, channel 1: " + kVibratoLine,
      "orders 0 and 2 (pattern 0), row 8, channel 4: " + kVibratoLine,
      "2 warnings: 4 cells with effects the demo does not play"}},
    {"effects after a pattern break are never reached",
     [](ModFixture& mod) {
       // The break at row 10 ends the pattern, so the vibrato at row 20 is never played. A break
       // to row 0 is itself played alike and brings no warning.
       mod.put(0, 10, 0, ModFixture::cell(0, 0, 0xD, 0));
       mod.put(0, 20, 0, ModFixture::cell(0, 0, kVibrato, 0x44));
     },
     {}},
    {"extended effects, by kind; those that do nothing in a tracker either are left alone",
     [](ModFixture& mod) {
       mod.put(0, 2, 0, ModFixture::cell(0, 0, 0xE, 0x93));
       // E90 retriggers nothing in a tracker either, so of the five cells put here only four are
       // reported.
       mod.put(0, 3, 0, ModFixture::cell(0, 0, 0xE, 0x90));
       mod.put(0, 4, 0, ModFixture::cell(0, 0, 0xE, 0x64));
       mod.put(0, 5, 1, ModFixture::cell(0, 0, 0x0, 0x37));
       mod.put(0, 6, 1, ModFixture::cell(0, 0, 0xA, 0x01));
     },
     {"order 0 (pattern 0), row 2, channel 1: effect E9x (retrigger) is not played by the demo; the "
      "note sounds once",
      "order 0 (pattern 0), row 4, channel 1: effect E6x (pattern loop) is not played by the demo; "
      "the rows play once",
      "order 0 (pattern 0), row 5, channel 2: effect 0xy (arpeggio) is not played by the demo; only "
      "the note itself sounds",
      "order 0 (pattern 0), row 6, channel 2: effect Axy (volume slide) is not played by the demo; "
      "the volume stays as it is",
      "4 warnings: 4 cells with effects the demo does not play"}},
    {"effects that the demo plays otherwise",
     [](ModFixture& mod) {
       // The demo keeps what is above 64: 80 sounds as 16 here, and the sample volume 70 in a
       // later case as 6.
       mod.put(0, 1, 1, ModFixture::cell(0, 0, 0xC, 80));
       mod.put(0, 2, 1, ModFixture::cell(0, 0, 0x2, 0));
       // Speed 31 at tempo 114 is 31 * 2500 / 114 = 680 ms in a tracker, while the demo stays at
       // 132. Rows 3 to 40, where the break ends the pattern, are the 38 rows named. This line
       // about timing counts as a warning but not as a cell, hence 5 warnings for 4 cells.
       mod.put(0, 3, 1, ModFixture::cell(0, 0, 0xF, 0x1F));
       mod.put(0, 40, 2, ModFixture::cell(0, 0, 0xD, 0x16));
     },
     {"order 0 (pattern 0), row 1, channel 2: effect Cxx (volume 80, above 64): a tracker plays "
      "volume 64, the demo 16",
      "order 0 (pattern 0), row 2, channel 2: effect 200 (slide down by 0): the demo slides the "
      "pitch down a little, a tracker not at all",
      "order 0 (pattern 0), row 3, channel 2: effect F1F (speed 31) is not played by the demo; the "
      "rows keep their length",
      "order 0 (pattern 0), row 40, channel 3: effect Dxx (pattern break to row 16): the demo goes "
      "on at row 0 of the next position",
      "from order 0 (pattern 0), row 3 (38 rows in all): speed 31 at tempo 114 gives rows of 680 ms "
      "in a tracker; the demo, which has no tempo, plays them 132 ms long (415% faster). To hear in "
      "a tracker what the demo plays, set tempo 114 (F72); or, for the demo's rows nearest to 680 "
      "ms, use speed 15 (F0F, 280 ms) with tempo 134 (F86) for trackers",
      "5 warnings: 1 cell with an effect the demo does not play and 3 cells with effects it plays "
      "otherwise"}},
    {"a position jump",
     [](ModFixture& mod) { mod.put(0, 63, 0, ModFixture::cell(0, 0, 0xB, 0)); },
     {"order 0 (pattern 0), row 63, channel 1: effect Bxx (position jump to order 0): the demo jumps "
      "as it reaches the row, so the row is not played and order 0's row 0 sounds in its place; move "
      "the jump a row down to keep it",
      "1 warning: 1 cell with an effect it plays otherwise"}},
    {"a stop",
     [](ModFixture& mod) { mod.put(0, 63, 0, ModFixture::cell(0, 0, kSetSpeed, 0)); },
     {"order 0 (pattern 0), row 63, channel 1: effect F00 (stop): a tracker stops the song here; the "
      "demo plays on with rows of 34 ms",
      "1 warning: 1 cell with an effect it plays otherwise"}},
    {"the tracker's own speed and tempo",
     [](ModFixture& mod) {
       // Putting plain notes over both cells removes the speed and the tempo, which leaves a
       // tracker at its defaults of 6 and 125: 6 * 2500 / 125 = 120 ms.
       mod.put(0, 0, 0, ModFixture::cell(1, kPeriod));
       mod.put(0, 0, 1, ModFixture::cell(1, kPeriod));
     },
     {"from order 0 (pattern 0), row 0 (64 rows in all): speed 6 at tempo 125 gives rows of 120 ms in "
      "a tracker; the demo, which has no tempo, plays them 132 ms long (10% slower). To hear in a "
      "tracker what the demo plays, set tempo 114 (F72); or, for the demo's rows nearest to 120 ms, "
      "use speed 5 (F05, 116 ms) with tempo 108 (F6C) for trackers",
      "1 warning"}},
    {"a speed without its tempo, from row 8 on",
     [](ModFixture& mod) { mod.put(0, 8, 2, ModFixture::cell(0, 0, kSetSpeed, 4)); },
     {"from order 0 (pattern 0), row 8 (56 rows in all): speed 4 at tempo 114 gives rows of 88 ms in "
      "a tracker; the demo, which has no tempo, plays them 99 ms long (13% slower). To hear in a "
      "tracker what the demo plays, set tempo 101 (F65); or, for the demo's rows nearest to 88 ms, "
      "use speed 3 (F03, 83 ms) with tempo 91 (F5B) for trackers",
      "1 warning"}},
    {"a speed whose tempo follows a row later: one row a little off is not heard",
     [](ModFixture& mod) {
       // For row 8 alone the tracker's row is 5 * 2500 / 114 = 110 ms against the demo's 116. From
       // row 9 on, tempo 108 brings it to 116 as well.
       mod.put(0, 8, 2, ModFixture::cell(0, 0, kSetSpeed, 5));
       mod.put(0, 9, 2, ModFixture::cell(0, 0, kSetSpeed, 108));
     },
     {}},
    {"a loop too short for the demo, and a volume above 64",
     [](ModFixture& mod) {
       // 4 words are 8 bytes, just under the demo's shortest loop of 10. Sample 1 is played, so
       // both of its faults are reported, the volume first.
       mod.samples[0].loop_length_words = 4;
       mod.samples[0].volume = 70;
     },
     {"sample 1 'lead' has volume 70, above 64: a tracker plays volume 64, the demo 6",
      "sample 1 'lead' loops over 8 bytes; the demo plays loops of 10 bytes or more, so the sample "
      "sounds once and stops: make the loop 10 bytes or longer",
      "2 warnings"}},
    {"a sample that the song does not play is left alone",
     [](ModFixture& mod) {
       // Sample 5 has the same 8-byte loop that brings a warning for sample 1, but no cell plays
       // it.
       mod.samples[4] = {8, 64, 0, 4, Bytes(16, 0)};
     },
     {}},
    {"bytes after the module",
     [](ModFixture& mod) { mod.samples[30].data = Bytes(100, 0); },
     {"the 100 bytes after the last sample are no part of the module", "1 warning"}},
};

TEST(TuneCheck, WarnsOfWhatTheDemoPlaysOtherwiseWithOrderRowAndChannel) {
  for (const Warned& warned : kWarnings) {
    ModFixture mod = small_tune();
    warned.change(mod);
    std::vector<std::string> expected;
    for (const auto& line : warned.lines) expected.push_back("tune.mod: " + line);
    // The whole list is compared, so an extra warning, a missing one or a changed order fails the
    // case.
    EXPECT_EQ(check_tune(bytes_of(mod), "tune.mod").warnings, expected) << warned.what;
  }
}

// Ties the compiler to the checker: the module that write_mod makes from the project's own tune
// must meet every rule that a person's file is held to.
TEST(TuneCheck, OurOwnTunePassesWithoutWarnings) {
  const auto path = std::filesystem::path(KYPSNOW_DATA_DIR) / "tune.txt";
  const auto text = content::read_file(path);
  const auto module = content::tune::write_mod(content::tune::compile_tune(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), path.string()));
  const auto report = check_tune(module, "tune.mod");
  EXPECT_EQ(report.warnings, std::vector<std::string>{});
  // The size worked out from the header must equal the bytes written, so nothing is left over
  // after the last sample.
  EXPECT_EQ(report.module_size, module.size());
}

}  // namespace
