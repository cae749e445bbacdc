/*
 * Drives RangeRecorder through presses and the program's end, with a small shell script in place
 * of kypsnow-record. A first press opens a range, and a second press or the program's end closes
 * it, writes the key script and starts the render in the background. The tests then read the files
 * left in a scratch folder and the lines the recorder said. Where a render was started, they wait
 * for it first.
 */
#include "recording/range_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/capture_fixtures.h"

namespace {

using hosts::RangeRecorder;
using hosts::ScriptKey;

constexpr std::time_t kChristmasEve = 1'798'050'600;  // 2026-12-24 18:30 UTC

// A stand-in for kypsnow-record that notes its arguments, says how far it
// has come and ends with `status`.
std::filesystem::path fake_record(const std::filesystem::path& folder, int status) {
  const auto path = folder / ("fake-record-" + std::to_string(status));
  std::ofstream script(path);
  script << "#!/bin/sh\n"
         << "echo \"$@\" > '" << (folder / "args.txt").string() << "'\n"
         << "echo 'kypsnow-record: retrace 5 of 10, 0:00.07, 50 %' >&2\n"
         << "echo 'kypsnow-record: cannot write the video' >&2\n"
         << "exit " << status << "\n";
  // The script must be complete and closed before it is run: Linux refuses to execute a file that
  // is still open for writing.
  script.close();
  // A file made by ofstream has no execute permission, so the recorder could not start it.
  chmod(path.c_str(), 0755);
  return path;
}

// A recorder together with the lines it has said. Its callback holds `this`, so a Rig must stay
// where it was built.
struct Rig {
  explicit Rig(std::filesystem::path program, std::filesystem::path folder)
      : recorder({std::move(folder), std::move(program), "/data/kypsnow.dat", machine::SoundCardKind::absent},
                 [this](const std::string& line) { said.push_back(line); }) {}

  [[nodiscard]] bool said_something_like(const std::string& part) const {
    for (const std::string& line : said) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  [[nodiscard]] std::string all_said() const {
    std::string text;
    for (const std::string& line : said) text += line + "\n";
    return text;
  }

  // Declared before the recorder, so it is built first and destroyed last: the callback can add
  // lines for as long as the recorder lives.
  std::vector<std::string> said;
  RangeRecorder recorder;
};

// The second number is the retrace of the key. With a range ending at 300 the first two belong to
// the script and the one at 301 does not.
const std::vector<ScriptKey> kKeys = {{0x1579, 10}, {0x3920, 200}, {0x2D78, 301}};

TEST(RangeRecorderTest, TwoPressesMakeAKeyScriptAndRenderItsRangeInTheBackground) {
  test::ScratchFolder folder;
  Rig rig(fake_record(folder.path, 0), folder.path);
  const auto keys = [] { return kKeys; };
  rig.recorder.press(100, keys, kChristmasEve);
  EXPECT_TRUE(rig.recorder.marking());
  rig.recorder.press(300, keys, kChristmasEve + 5);
  EXPECT_FALSE(rig.recorder.marking());
  EXPECT_TRUE(rig.recorder.rendering());
  // The arguments file and the messages come from the background render, so they are read only
  // after this wait.
  rig.recorder.wait_for_renders(std::atomic<int>{0});
  EXPECT_FALSE(rig.recorder.rendering());

  // Named after the range's start, the key script up to its end.
  std::filesystem::path script;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
    if (entry.path().extension() == ".keys") script = entry.path();
  }
  ASSERT_FALSE(script.empty()) << rig.all_said();
  // The prefix stops at the first digit of the day because 18:30 UTC on the 24th is already the
  // 25th in some time zones.
  EXPECT_TRUE(script.filename().string().starts_with("kypsnow-2026122")) << script;
  hosts::KeyScriptError error;
  const auto parsed = hosts::parse_key_script(test::file_bytes(script), error);
  ASSERT_TRUE(parsed) << error.reason;
  EXPECT_EQ(parsed->card, machine::SoundCardKind::absent);
  EXPECT_EQ(parsed->frames, 300u);
  // The key at retrace 10 stays although the range begins at 100: the demo is replayed from its
  // start, and the picture at 100 depends on the keys before it.
  EXPECT_EQ(parsed->keys, std::vector<ScriptKey>(kKeys.begin(), kKeys.begin() + 2));

  auto video = script;
  video.replace_extension(".mp4");
  EXPECT_EQ(test::file_bytes(folder.path / "args.txt"), "--keys-file " + script.string() + " --video " +
                                                            video.string() +
                                                            " --from 100 --to 300 --data /data/kypsnow.dat "
                                                            "--progress\n");
  EXPECT_TRUE(rig.said_something_like(": retrace 5 of 10, 0:00.07, 50 %")) << rig.all_said();
  // The program's own name at the front of its line is replaced by the video's file name.
  EXPECT_TRUE(rig.said_something_like(video.filename().string() + ": cannot write the video"))
      << rig.all_said();
  // The exit status decides the outcome, not the error text: the script complained and made no
  // video, but it ended with 0.
  EXPECT_TRUE(rig.said_something_like("video saved as " + video.string())) << rig.all_said();
}

TEST(RangeRecorderTest, TheProgramsEndEndsARangeAndAFailedRenderSaysSo) {
  test::ScratchFolder folder;
  Rig rig(fake_record(folder.path, 1), folder.path);
  rig.recorder.program_ended(50, kKeys);
  EXPECT_FALSE(rig.recorder.rendering()) << "no range was begun";
  rig.recorder.press(
      100, [] { return kKeys; }, kChristmasEve);
  rig.recorder.program_ended(400, kKeys);
  rig.recorder.wait_for_renders(std::atomic<int>{0});
  EXPECT_TRUE(rig.said_something_like("of retraces 100 to 400")) << rig.all_said();
  EXPECT_TRUE(rig.said_something_like("could not be made: kypsnow-record ended with 1")) << rig.all_said();
}

// The demo goes on either way; only the message tells.
TEST(RangeRecorderTest, AFolderThatCannotTakeTheFilesIsToldAtTheFirstPress) {
  test::ScratchFolder folder;
  // Nobody can create files in /proc, not even root, who could still write to a folder whose
  // permissions were taken away.
  Rig rig(fake_record(folder.path, 0), "/proc");
  rig.recorder.press(
      100, [] { return kKeys; }, kChristmasEve);
  EXPECT_FALSE(rig.recorder.marking());
  EXPECT_TRUE(rig.said_something_like("cannot record a video: cannot write /proc/kypsnow-"))
      << rig.all_said();
}

TEST(RangeRecorderTest, WithoutKypsnowRecordTheKeysStayWithTheCommandThatMakesTheVideo) {
  test::ScratchFolder folder;
  Rig rig(folder.path / "no-such-program", folder.path);
  rig.recorder.press(
      7, [] { return kKeys; }, kChristmasEve);
  rig.recorder.press(
      9, [] { return kKeys; }, kChristmasEve);
  // Checked without a wait: that the program cannot be started must be known when the second press
  // returns.
  EXPECT_FALSE(rig.recorder.rendering());
  EXPECT_TRUE(rig.said_something_like("no video: cannot start " + (folder.path / "no-such-program").string()))
      << rig.all_said();
  EXPECT_TRUE(rig.said_something_like("--from 7 --to 9")) << rig.all_said();
  EXPECT_EQ(folder.entries(), 1u) << "the key script stays";
}

}  // namespace
