/*
 * Plays key scripts into the setup dialogue and checks the settings it fills and the text it
 * prints. The console must match exactly, which shows both which questions were asked and that
 * refused keys leave no trace. A further test stops the dialogue halfway to see that it waits at
 * each question.
 */
#include "shell/setup_dialogue.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

// Each question starts on a new line and ends with a blank, where the cursor waits.
constexpr std::string_view kQ1 = "\r\nDo you have a Sound Blaster? (Y/N) ";
constexpr std::string_view kQ2 = "\r\nWhat's the interrupt? (5/7) ";
constexpr std::string_view kQ3 = "\r\nAnd the base address? (2:220h/4:240h) ";
constexpr std::string_view kQ4 = "\r\nDo you want shading on? (Y/N) ";

struct DialogueCase {
  const char* keys;
  // Listed in the order sound_on, irq, port, shading_on.
  demo::Settings expected;
  std::string printed;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << '"' << c.keys << '"'; }

class SetupDialogueTest : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(SetupDialogueTest, AnswersFillTheSettingsAndIgnoredKeysPrintNothing) {
  const DialogueCase& c = GetParam();
  test::TestMachine machine(c.keys);
  demo::Settings settings;
  demo::run_setup_dialogue(machine.platform, settings);
  EXPECT_EQ(settings.sound_on, c.expected.sound_on);
  EXPECT_EQ(settings.irq, c.expected.irq);
  EXPECT_EQ(settings.port, c.expected.port);
  EXPECT_EQ(settings.shading_on, c.expected.shading_on);
  EXPECT_EQ(machine.console, c.printed);
  EXPECT_TRUE(machine.host.keys_exhausted()) << "every key of the script was read";
}

const std::string kAllFour = std::string(kQ1) + std::string(kQ2) + std::string(kQ3) + std::string(kQ4);
// Without a Sound Blaster the interrupt and address questions are skipped, and irq and port stay
// 0.
const std::string kSkipped = std::string(kQ1) + std::string(kQ4);

// In the long script the accepted keys are y, 7, 4 and the last y. The 5 after the 7 is ignored
// because the address question takes only 2 and 4.
INSTANTIATE_TEST_SUITE_P(
    Answers, SetupDialogueTest,
    ::testing::Values(DialogueCase{"y 5 4 y", {1, 5, 0x240, 1}, kAllFour},
                      DialogueCase{"Y 7 2 N", {1, 7, 0x220, 0}, kAllFour},
                      DialogueCase{"n n", {0, 0, 0, 0}, kSkipped},
                      DialogueCase{"N Y", {0, 0, 0, 1}, kSkipped},
                      // Keys a question does not take: x, 3, Enter, Escape, a digit at a yes/no
                      // question, a letter at a digit question, a grey arrow and F1.
                      DialogueCase{
                          "x 3 enter esc 5 y 3 6 a f1 7 5 7 1 up 4 2 q 9 y", {1, 7, 0x240, 1}, kAllFour},
                      DialogueCase{"space tab backspace n 2 4 left n", {0, 0, 0, 0}, kSkipped}));

TEST(SetupDialogueOrderTest, EachQuestionWaitsForItsAnswerBeforeTheNextIsShown) {
  // The single y answers the first question; the second is printed and then finds no key.
  test::TestMachine machine("y");
  demo::Settings settings;
  EXPECT_THROW(demo::run_setup_dialogue(machine.platform, settings), machine::RunStopped);
  EXPECT_EQ(machine.console, std::string(kQ1) + std::string(kQ2));
  EXPECT_EQ(settings.sound_on, 1);
  // Row 2, as each question begins with a line break and the first one therefore stands in row 1.
  EXPECT_EQ(machine.text_row(2), "What's the interrupt? (5/7)");
  EXPECT_EQ(machine.pc.vga.cursor_column(), 28);  // behind the blank after the question
}

}  // namespace
