/*
 * Checks the demo's closing sequence on an emulated machine: the credits text, the picture with
 * its turning colours, the replies to keys and the exit. Scripted keys go into a TestMachine, a
 * Program and its RecordingParts run on it, and the run ends by exception, ProgramExit with a code
 * or RunStopped with a reason. The tests then read what is left behind: console text, recorded
 * calls, video mode, palette. Some call run_closing on a Program they prepared, others go through
 * start_up, and the colour tests call cycle_closing_colours pass by pass.
 */
#include "shell/closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/start_up.h"
#include "support/recording_parts.h"
#include "support/test_machine.h"

namespace {

using demo::ClosingEntry;

// A closing palette in which every byte tells its place: colour c holds
// c mod 64 in red, (c + 1) mod 64 in green, (c + 2) mod 64 in blue, and
// colours 240-254 hold 1-15 in red so that a rotation shows how far it went.
demo::Palette numbered_palette() {
  demo::Palette palette{};
  for (std::size_t c = 0; c < 256; ++c) {
    for (std::size_t k = 0; k < 3; ++k) palette[3 * c + k] = static_cast<std::uint8_t>((c + k) % 64);
  }
  // Overwrites the red of 240-254 only: 240 gets 1 and 254 gets 15. Colour 255 keeps 255 mod 64 =
  // 63, so it can show that the rotation stops short of it.
  for (std::size_t c = 240; c < 255; ++c) palette[3 * c] = static_cast<std::uint8_t>(c - 239);
  return palette;
}

// The closing sequence on its own, entered as the frame loop or the music
// failure path enters it.
struct ClosingRun {
  // Does by hand what start-up would have done before the closing: lays out memory, sets the sound
  // answer and enters the graphics mode. Beginning in graphics mode matters, because a later check
  // for text mode then proves that the closing switched back itself.
  ClosingRun(std::string_view keys, ClosingEntry entry, std::uint8_t sound_on = 0,
             std::uint64_t frame_limit = 100'000)
      : machine(keys, frame_limit), program(machine.platform), parts(machine.pc) {
    program.memory = demo::lay_out_memory(0x1000, 0xA0000);
    program.settings.sound_on = sound_on;
    machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
    // The closing leaves by throwing, so the outcome is caught here and kept. A finished run sets
    // exit_code; a run cut short by the end of the keys or by the retrace limit sets stopped
    // instead.
    try {
      demo::run_closing(program, parts, entry);
    } catch (const machine::ProgramExit& exit) {
      exit_code = exit.code;
    } catch (const machine::RunStopped& stop) {
      stopped = stop.reason;
    }
  }

  // Declared first because members are built in this order: program takes machine.platform and
  // parts takes machine.pc.
  test::TestMachine machine;
  demo::Program program;
  test::RecordingParts parts;
  std::optional<int> exit_code;
  std::optional<machine::RunStopped::Reason> stopped;
};

// Each key is followed by a blank, so repeat("a", 2) gives "a a " and another key can be appended
// directly.
std::string repeat(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys.append(key).append(" ");
  return keys;
}

// Cuts the message before its '$', the end mark of DOS strings, which is not printed. Without a
// '$', find gives npos and the whole text is returned.
std::string text_of(std::string_view message) { return std::string(message.substr(0, message.find('$'))); }

TEST(ClosingTextTest, TheCreditsBlockKeepsItsForm) {
  const std::string credits = text_of(demo::kCreditsText);
  // rfind with position 0 tries the very start only, so this is a prefix test.
  EXPECT_EQ(credits.rfind("\r\nKYP  Christmas Demo\r\n", 0), 0u) << "a line break, then the title";
  const std::string tail = "\r\n\r\n\r\n\r\nNot ready reading drive C\r\nAbort, Retry, Fail?";
  ASSERT_GE(credits.size(), tail.size());
  EXPECT_EQ(credits.substr(credits.size() - tail.size()), tail) << "three empty lines, no break at the end";
  EXPECT_EQ(demo::kCreditsText.back(), '$');
  // Title, four credit lines of "roles: name", three lines of the notice.
  // The lines between the first line break and the empty lines, each with its CR LF.
  const std::string body = credits.substr(2, credits.size() - tail.size());
  std::vector<std::string> lines;
  // The length given to substr ends body two bytes into the tail, so the tail's first CR LF closes
  // the last line of the notice. Each line is cut at its CR LF and the search resumes two bytes
  // on; title, four credits and three notice lines make eight.
  for (std::size_t start = 0, end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(body.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 8u);
  for (std::size_t i = 1; i <= 4; ++i) {
    // Both sides of ": " must hold text. "a: b" passes with colon 1 and 3 < 4; "a: " fails, as 3 <
    // 3 is false.
    const auto colon = lines[i].find(": ");
    EXPECT_TRUE(colon != std::string::npos && colon > 0 && colon + 2 < lines[i].size()) << lines[i];
  }
  // A line of 80 characters would already move the cursor to the next row, and its CR LF would
  // then add an empty one.
  for (const auto& line : lines) EXPECT_LE(line.size(), 79u) << "no line wraps on the 80-column screen";
}

struct KeysCase {
  const char* name;
  ClosingEntry entry;
  // Owns its text, since repeat() returns temporaries that a view would outlive.
  std::string keys;
  std::vector<std::string_view> replies;  // printed after the credits, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of raw bytes.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class ClosingKeysTest : public ::testing::TestWithParam<KeysCase> {};

TEST_P(ClosingKeysTest, RepliesAndExitsWithCodeZeroInTextMode) {
  const KeysCase& c = GetParam();
  ClosingRun run(c.keys, c.entry);
  // The whole console is compared, so an extra reply, a missing one or a wrong order fails as
  // well.
  std::string expected = text_of(demo::kCreditsText);
  for (const auto reply : c.replies) expected += text_of(reply);
  EXPECT_EQ(run.machine.console, expected);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.machine.pc.vga.mode(), machine::Vga::kTextMode);
}

// The counts meet at their edges. The twelfth counted key brings the first reply and the
// eighteenth the second, which ends the run. Escape ends it at once and does not count: after 11
// keys it gives its own reply alone, after 17 the first reply and its own. In the picture cases
// "space@3" is a key arriving at retrace 3; it ends the picture, so 11 more keys and Escape still
// bring no first reply. The lambda turns each name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Keys, ClosingKeysTest,
    ::testing::Values(
        KeysCase{"EscapeFirst", ClosingEntry::text, "esc", {demo::kEscapeReply}},
        KeysCase{"EscapeAsTheTwelfthIsNotCounted",
                 ClosingEntry::text,
                 repeat("a", 11) + "esc",
                 {demo::kEscapeReply}},
        KeysCase{"EscapeAfterTwelve",
                 ClosingEntry::text,
                 repeat("a", 12) + "esc",
                 {demo::kFirstReply, demo::kEscapeReply}},
        KeysCase{"EscapeAsTheEighteenth",
                 ClosingEntry::text,
                 repeat("a", 17) + "esc",
                 {demo::kFirstReply, demo::kEscapeReply}},
        KeysCase{
            "EighteenKeys", ClosingEntry::text, repeat("x", 18), {demo::kFirstReply, demo::kSecondReply}},
        KeysCase{"KeysWithoutACharacterCount",
                 ClosingEntry::text,
                 "f1 up down left right f5 f6 f7 f8 f9 f10 f11 f12 up down left right f1",
                 {demo::kFirstReply, demo::kSecondReply}},
        KeysCase{"ThePictureKeyIsNotCounted",
                 ClosingEntry::picture,
                 "space@3 " + repeat("a", 11) + "esc",
                 {demo::kEscapeReply}},
        KeysCase{"EscapeOnThePictureIsAnyKey", ClosingEntry::picture, "esc@3 esc", {demo::kEscapeReply}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(ClosingTest, TheLastKeysAreNotReadAndTheCursorWaitsBehindTheQuestion) {
  ClosingRun run(repeat("x", 18) + "y", ClosingEntry::text);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.machine.host.keys_exhausted(), false) << "the 19th key is never read";

  // With no keys at all the run stops at the first read, which leaves the screen as it looks while
  // the credits wait.
  ClosingRun waiting("", ClosingEntry::text);
  EXPECT_EQ(waiting.stopped, machine::RunStopped::Reason::keys_exhausted);
  const int row = waiting.machine.pc.vga.cursor_row();
  EXPECT_EQ(waiting.machine.text_row(row), "Abort, Retry, Fail?");
  EXPECT_EQ(waiting.machine.text_row(row - 1), "Not ready reading drive C");
  EXPECT_EQ(waiting.machine.text_row(row - 2), "");
  // The question is 19 characters long and no line break follows it, so the cursor stands in
  // column 19 of the same row.
  EXPECT_EQ(waiting.machine.pc.vga.cursor_column(), 19);
}

TEST(ClosingTest, WithSoundTheMusicStopsWhenThePictureShowsAndEndsBeforeTheExit) {
  ClosingRun run("space@5 esc", ClosingEntry::picture, /*sound_on=*/1);
  // An ASSERT, because the lines below index into calls.
  ASSERT_EQ(run.parts.calls.size(), 2u);
  EXPECT_EQ(run.parts.calls[0].name, "music_stop");
  EXPECT_EQ(run.parts.calls[0].retrace, 0u) << "before the first colour pass";
  EXPECT_EQ(run.parts.calls[1].name, "music_await_end");
  EXPECT_EQ(run.exit_code, 0);

  ClosingRun silent("space@5 esc", ClosingEntry::picture, /*sound_on=*/0);
  EXPECT_TRUE(silent.parts.calls.empty());
}

// Built without ClosingRun, since the picture, the screen and the palette must be filled before
// run_closing is called.
TEST(ClosingTest, ThePictureReplacesTheScreenWithItsOwnColours) {
  test::TestMachine machine("", /*frame_limit=*/3);
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  program.memory = demo::lay_out_memory(0x1000, 0xA0000);
  machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
  auto picture = program.memory.picture_buffer.bytes(machine.pc.memory);
  // A period of 251 does not divide the 320-byte row, so a copy shifted by whole rows would not
  // match. Byte 64,000 of the picture is 64,000 mod 251 = 246, which differs from the 0x77 on the
  // screen, so copying one byte too many would show.
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 251);
  auto screen = machine.pc.memory.span(0xA0000, 65'536);
  std::fill(screen.begin(), screen.end(), std::uint8_t{0x77});
  program.picture.closing_palette = numbered_palette();
  // No key is scripted, so the limit of three retraces ends the run, well before the tenth pass
  // turns the colours.
  EXPECT_THROW(demo::run_closing(program, parts, ClosingEntry::picture), machine::RunStopped);

  EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 64'000, screen.begin()));
  EXPECT_EQ(screen[64'000], 0x77) << "only the 64,000 bytes of the Screen";
  EXPECT_TRUE(std::ranges::equal(machine.pc.vga.dac(), numbered_palette())) << "no step in the first passes";
}

// Runs cycle_closing_colours `passes` times from a numbered palette.
struct CyclingRun {
  explicit CyclingRun(int passes) : machine("", 100'000), program(machine.platform) {
    machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
    program.picture.closing_palette = numbered_palette();
    // Puts the palette on the display first, as a colour step changes only part of it.
    machine.platform.load_dac_block(program.picture.closing_palette);
    for (int i = 0; i < passes; ++i) demo::cycle_closing_colours(program);
  }
  // How many places colours 240-254 have turned, from colour 240's red.
  [[nodiscard]] int steps() const { return program.picture.closing_palette[720] - 1; }

  test::TestMachine machine;
  demo::Program program;
};

TEST(CycleClosingColoursTest, StepsOnEveryTenthPassTowardsTheLowerNumbers) {
  // 140 passes make 14 steps, the furthest turn; 150 make 15, a full circle that reads as 0.
  for (const auto& [passes, steps] : {std::pair{9, 0}, {10, 1}, {19, 1}, {20, 2}, {140, 14}, {150, 0}}) {
    CyclingRun run(passes);
    EXPECT_EQ(run.steps(), steps) << passes << " passes";
    // Nine passes leave 1 on the countdown; the tenth makes the step and sets it back to 10.
    EXPECT_EQ(run.program.closing.cycle_countdown, 10 - passes % 10);
  }
  CyclingRun once(10);
  const auto& palette = once.program.picture.closing_palette;
  const auto start = numbered_palette();
  // Bytes 720 to 761 are colours 240-253 after the step. They must equal bytes 723 to 764 of the
  // start, which were colours 241-254.
  EXPECT_TRUE(std::equal(palette.begin() + 720, palette.begin() + 762, start.begin() + 723))
      << "241-254 move down";
  EXPECT_TRUE(std::equal(palette.begin() + 762, palette.begin() + 765, start.begin() + 720))
      << "240 goes to 254";
}

TEST(CycleClosingColoursTest, OnlyColours240To254ChangeAndFifteenStepsRestoreThem) {
  test::TestMachine machine("", 100'000);
  demo::Program program(machine.platform);
  machine.platform.set_display_mode(machine::Vga::kGraphicsMode);
  const demo::Palette start = numbered_palette();
  program.picture.closing_palette = start;
  machine.platform.load_dac_block(start);
  for (int step = 1; step <= 15; ++step) {
    for (int pass = 0; pass < 10; ++pass) demo::cycle_closing_colours(program);
    const auto& dac = machine.pc.vga.dac();
    ASSERT_TRUE(std::ranges::equal(dac, program.picture.closing_palette)) << "the display shows it at once";
    ASSERT_TRUE(std::equal(dac.begin(), dac.begin() + 720, start.begin())) << "colours 0-239, step " << step;
    ASSERT_TRUE(std::equal(dac.begin() + 765, dac.end(), start.begin() + 765)) << "colour 255, step " << step;
    // After step 1 colour 240 shows red 2, after step 14 red 15, and step 15 brings back its own
    // 1.
    ASSERT_EQ(dac[720], step == 15 ? 1 : step + 1);
  }
  EXPECT_EQ(program.picture.closing_palette, start);
}

// The real picture pass, as the demo runs it: one pass per retrace, so a
// colour step on every tenth refresh, seven a second at 70 Hz.
TEST(CycleClosingColoursTest, TheClosingStepsOnEveryTenthRefresh) {
  // The two n's answer the sound and shading questions, space ends the frame loop at retrace 20, x
  // ends the picture at retrace 120 and esc ends the credits.
  test::TestMachine machine("n n space@20 x@120 esc");
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc);
  program.picture.closing_palette = numbered_palette();
  EXPECT_THROW(demo::start_up(program, parts), machine::ProgramExit);
  // The frame loop's last pass ends in retrace 20; the picture's passes wait
  // for retraces 21 to 120, whose last one sees the key.
  EXPECT_EQ(program.picture.closing_palette[720] - 1, 10);
  // 100 picture passes are ten full countdowns, so it has just been set back.
  EXPECT_EQ(program.closing.cycle_countdown, 10);
}

TEST(ClosingTest, TheMusicFailurePathReachesTheCreditsAfterOneKey) {
  // The first four keys answer the setup questions, with sound on. The x answers the failure
  // message and esc the credits.
  test::TestMachine machine("y 5 2 n x esc");
  demo::Program program(machine.platform);
  test::RecordingParts parts(machine.pc, demo::kMusicFailed);
  try {
    demo::start_up(program, parts);
  } catch (const machine::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  const std::string& console = machine.console;
  const auto credits = console.find(text_of(demo::kCreditsText));
  ASSERT_NE(credits, std::string::npos);
  // Searches backwards from the credits, so the failure message must have come before them.
  EXPECT_NE(console.rfind(" Hit any key to abort. ", credits), std::string::npos);
  // Escape getting its reply shows that no picture came between: a picture would have taken that
  // key as its own.
  EXPECT_EQ(console.substr(credits), text_of(demo::kCreditsText) + text_of(demo::kEscapeReply));
  EXPECT_EQ(parts.count("music_stop"), 0) << "the music never started";
}

}  // namespace
