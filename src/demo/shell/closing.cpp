#include "shell/closing.h"

#include <algorithm>

#include "services/platform.h"
#include "text/fixed_text.h"
#include "text/makers.h"

namespace demo {

namespace {

// "Code and snowfall: Frostbyte", from the makers' table.
constexpr void add_credit(FixedText<1024>& text, const Maker& maker) {
  text.push(to_upper(maker.first_role.front()));
  text += maker.first_role.substr(1);
  text += " and ";
  text += maker.second_role;
  text += ": ";
  text += maker.handle;
  text += "\r\n";
}

consteval FixedText<1024> credits_text() {
  FixedText<1024> text;
  text += "\r\nKYP  Christmas Demo\r\n";
  for (const Maker& maker : kMakers) add_credit(text, maker);
  text += kCreditsEnd;
  return text;
}

constexpr FixedText<1024> kCredits = credits_text();

}  // namespace

const std::string_view kCreditsText = kCredits.view();
const std::string_view kFirstReply = "\r\nDon't give up, you almost got the right key...$";
const std::string_view kSecondReply = "\r\nOk, ok. Fine. You got me. That message was a fake.$";
const std::string_view kEscapeReply = "\r\nOh, SURE, just press the ESC key!$";

std::string_view credits_text(const Program& program) {
  return program.card.has(card_layout::kCardHasCredits) ? program.card.credits_text() : kCreditsText;
}

namespace {

std::span<std::uint8_t> screen(Program& program) {
  return program.platform.memory().span(machine::memory_map::kGraphicsMemory, kPictureShownBytes);
}

// The last step of every path. When sound is on, the card's handler may still
// be in place after music_stop; the exit waits, for a bounded time, until the
// last completion has taken it away.
[[noreturn]] void end_program(Program& program, DemoParts& parts) {
  if (program.settings.sound_on == 1) parts.music_await_end();
  program.platform.exit_program(0);
}

// Reads up to `count` keys. Escape, by its character, prints the Escape reply
// and ends the program; any other key counts, whether it has a character or
// not.
void count_keys(Program& program, DemoParts& parts, int count) {
  for (int i = 0; i < count; ++i) {
    const std::uint16_t key = program.platform.wait_key();
    if ((key & 0xFF) == kEscapeCharacter) {
      program.platform.print_text(kEscapeReply);
      end_program(program, parts);
    }
  }
}

void show_picture_until_key(Program& program, DemoParts& parts) {
  std::ranges::fill(screen(program), std::uint8_t{0});
  program.platform.load_dac_block(program.picture.closing_palette);
  show_closing_picture(program);
  if (program.settings.sound_on == 1) parts.music_stop();
  do {
    cycle_closing_colours(program);
  } while (program.platform.poll_key() == 0);
}

}  // namespace

void show_closing_picture(Program& program) {
  const auto picture =
      program.memory.picture_buffer.bytes(program.platform.memory()).first(kPictureShownBytes);
  std::ranges::copy(picture, screen(program).begin());
}

void cycle_closing_colours(Program& program) {
  program.platform.wait_retrace();
  if (--program.closing.cycle_countdown != 0) return;
  program.closing.cycle_countdown = kCycleInterval;
  const auto cycled =
      std::span(program.picture.closing_palette).subspan(3u * kFirstCycledColour, kCycledBytes);
  // Colour 240's three bytes go to colour 254; the others move down by one.
  std::rotate(cycled.begin(), cycled.begin() + 3, cycled.end());
  program.platform.write_dac_entries(kFirstCycledColour, cycled);
}

void run_closing(Program& program, DemoParts& parts, ClosingEntry entry) {
  if (entry == ClosingEntry::picture) show_picture_until_key(program, parts);
  program.platform.set_display_mode(machine::Platform::kTextMode);
  program.platform.print_text(credits_text(program));
  count_keys(program, parts, kCreditsKeys);
  program.platform.print_text(kFirstReply);
  count_keys(program, parts, kTauntKeys);
  program.platform.print_text(kSecondReply);
  end_program(program, parts);
}

}  // namespace demo
