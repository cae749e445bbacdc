/*
 * Prints text on an emulated PC's screen and checks which keys PagePrompt offers for it.
 * prompt_after() builds a new machine for each call, sends the text through the VGA teletype,
 * captures the display and has the prompt read that frame, so no case sees another's screen.
 */
#include "page/page_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "page/web_host.h"
#include "services/pc.h"

namespace {

// Time stands still and sleeps return at once, so the result depends on the screen alone.
class StillClock final : public hosts::BrowserClock {
 public:
  [[nodiscard]] double now_ms() const override { return 0; }
  void sleep_ms(unsigned /*ms*/) override {}
};

// The screen after `printed`, as the program's text reaches the console.
std::string prompt_after(std::string_view printed, bool asks = true,
                         std::uint8_t mode = machine::Vga::kTextMode) {
  StillClock clock;
  hosts::WebHost host(clock);
  machine::Pc pc(host, machine::FileLookup{});
  pc.vga.set_mode(mode);
  for (const char c : printed) pc.vga.teletype(static_cast<std::uint8_t>(c));
  hosts::DisplayFrame frame;
  hosts::capture_display(pc, frame);
  hosts::PagePrompt prompt;
  prompt.read(frame, asks);
  return prompt.text();
}

// The cursor stands where the printed text ends, so a trailing line break would move it off the
// question.
struct Case {
  std::string_view printed;
  std::string_view prompt;
};

TEST(PagePromptTest, TheButtonsAreTheKeysTheScreenAsksFor) {
  // A choice is split at its slashes only, so "2:220h/4:240h" gives two entries with their colons
  // kept. A text line with neither a choice nor "any key" falls back to escape.
  const Case cases[] = {
      {"C:\\>kypsnow\r\n\r\nDo you have a Sound Blaster? (Y/N) ", "choose Y N"},
      {"\r\nWhat's the interrupt? (5/7) ", "choose 5 7"},
      {"\r\nAnd the base address? (2:220h/4:240h) ", "choose 2:220h 4:240h"},
      {"\r\nDo you want shading on? (Y/N) ", "choose Y N"},
      {"\r\nEither the MOD wasn't found.\r\n Hit any key to abort. ", "any"},
      {"\r\nNot ready reading drive C\r\nAbort, Retry, Fail?", "escape"},
      {"\r\nDon't give up, you almost got the right key...", "escape"},
      // Brackets that are not a choice of keys, or not at the line's end.
      {"\r\nThe (fake) disk error", "escape"},
      {"\r\nPick one (A/B) or not", "escape"},
      {"\r\nPick (/N) ", "escape"},
      {"\r\nPick (Y or N) ", "escape"},
      {"\r\nPick (?/!) ", "escape"},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt_after(c.printed), c.prompt) << c.printed;
}

// The question of the line the cursor stands on, not of one above it.
TEST(PagePromptTest, OnlyTheCursorsLineCounts) {
  // The line break leaves the cursor on the second line, so the Y/N above it must not be offered.
  EXPECT_EQ(prompt_after("Do you have a Sound Blaster? (Y/N) \r\nAbort, Retry, Fail?"), "escape");
}

TEST(PagePromptTest, AGraphicsPartThatPollsTakesATapAndNothingIsOfferedWhenTheProgramDoesNotAsk) {
  EXPECT_EQ(prompt_after("", true, machine::Vga::kGraphicsMode), "tap");
  // When the program does not ask, the answer is empty in both modes, even with a question on the
  // screen.
  EXPECT_EQ(prompt_after("", false, machine::Vga::kGraphicsMode), "");
  EXPECT_EQ(prompt_after("Do you have a Sound Blaster? (Y/N) ", false), "");
}

}  // namespace
