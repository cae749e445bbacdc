#pragma once

#include <string_view>

#include "shell/demo_parts.h"
#include "shell/program.h"

namespace demo {

// Where the closing sequence begins: with the picture, after the frame loop,
// or with the return to text mode, after a failed music start.
enum class ClosingEntry { picture, text };

// Ends the demo: the closing picture with its cycling colours until a key
// (from the picture entry), then the text screen with the credits and the
// replies to further keys. Every path exits the program with code 0.
[[noreturn]] void run_closing(Program& program, DemoParts& parts, ClosingEntry entry);

// Copies the 64,000 shown bytes of PictureBuffer to the Screen, whatever the
// picture's own size.
void show_closing_picture(Program& program);

// One pass of the colour cycling: waits for a retrace, and on every tenth
// pass turns colours 240-254 of the closing palette one place towards the
// lower numbers and writes them to the display.
void cycle_closing_colours(Program& program);

// The cycled colours: 15 from colour 240; colour 255 stays.
inline constexpr std::uint8_t kFirstCycledColour = 240;
inline constexpr std::size_t kCycledBytes = 45;

// How many keys the credits and the taunt each take before their reply.
inline constexpr int kCreditsKeys = 12;
inline constexpr int kTauntKeys = 6;
inline constexpr std::uint8_t kEscapeCharacter = 27;

// The credits the text part prints: the card's, when it has them.
[[nodiscard]] std::string_view credits_text(const Program& program);

// What the credits end in, after the makers: a remark, greetings, and DOS's
// question for a drive that does not answer, the cursor waiting behind it.
// A card's credits end alike.
inline constexpr std::string_view kCreditsEnd =
    "Should your hard disk no longer be accessible after running this demo,\r\n"
    "please blame Grumblewick the Snowman, who wrote the disk routines.\r\n"
    "Greetings to Twinkle the Reindeer and to everyone at the North Pole!\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "Not ready reading drive C\r\n"
    "Abort, Retry, Fail?$";

// What the text part prints, each a "$"-terminated string.
extern const std::string_view kCreditsText;
extern const std::string_view kFirstReply;
extern const std::string_view kSecondReply;
extern const std::string_view kEscapeReply;

}  // namespace demo
