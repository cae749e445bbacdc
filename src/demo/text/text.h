#pragma once

#include <cstdint>
#include <string_view>

#include "assets/font_and_palette.h"
#include "assets/palette.h"
#include "common/memory_plan.h"
#include "services/platform.h"
#include "text/line_table.h"

namespace demo {

// The text area: the bottom 20 rows of the screen, laid out in the text
// line buffer as on the screen.
inline constexpr std::uint16_t kTextRows = 20;
inline constexpr std::uint16_t kTextColumns = 320;
inline constexpr std::uint16_t kTextAreaBytes = kTextRows * kTextColumns;
inline constexpr std::uint32_t kTextAreaOnScreen = 57'600;  // row 180

inline constexpr std::uint8_t kTextColourCount = 8;  // values of a glyph pixel
inline constexpr std::uint8_t kLinePeriod = 70;      // frames from one line to the next
inline constexpr std::uint8_t kFadeSteps = 64;
inline constexpr std::uint8_t kFirstLineCountdown = 3;

// The text lines' state. Start-up stores the first colour of the text's
// colour block in text_base_colour before it calls text_init.
struct TextState {
  std::uint8_t text_base_colour = 0;
  FontHeader font;
  // The lines shown, our own or a card's.
  std::array<std::string_view, kLineCount> lines = kLineTable;
  std::uint16_t line_cursor = 0;  // the next entry of `lines` to render
  std::uint8_t period_counter = kFirstLineCountdown;
  std::uint8_t fade_steps_left = 0;
  Palette base_palette{};
  Palette current_palette{};   // moved by the fade and sent to the display
  Palette outgoing_palette{};  // shows the text area as the outgoing line
  Palette incoming_palette{};  // shows it as the incoming line
};

// Loads the font and the demo palette, shows the palette and prepares the fade.
void text_init(TextState& text, machine::Platform& platform, const MemoryPlan& memory);
// Called right after the retrace wait: changes the line every 70th call,
// the first time at the third, and moves the fade one step otherwise.
void text_tick(TextState& text, machine::Platform& platform, const MemoryPlan& memory);

// The 6,400 bytes of the text line buffer that hold the line being prepared.
[[nodiscard]] std::span<std::uint8_t> text_line_buffer(machine::Platform& platform, const MemoryPlan& memory);

// Drawing into the text line buffer. A pen is a byte index into it (row x 320
// + column). Glyph cells are opaque. A cell that would reach past the 20 rows
// or the 320 columns is cut off there, so that nothing is written outside
// the text area whatever the font's sizes.
void draw_glyph(const TextState& text, machine::Platform& platform, const MemoryPlan& memory,
                std::uint8_t glyph, std::uint16_t pen);
// Draws a line up to its byte 0 (or its end): a half space moves the pen by
// half a glyph, a character the font has is drawn, any other byte is skipped.
void draw_text_line(const TextState& text, machine::Platform& platform, const MemoryPlan& memory,
                    std::string_view line, std::uint16_t pen);
// Clears the buffer to the background and draws the next line of the table.
void render_next_line(TextState& text, machine::Platform& platform, const MemoryPlan& memory);

// The cross-fade.
void change_line(TextState& text, machine::Platform& platform, const MemoryPlan& memory);
void build_fade_palettes(TextState& text);
void encode_line_change(const TextState& text, machine::Platform& platform, const MemoryPlan& memory);
void fade_step(TextState& text, machine::Platform& platform);
void send_text_colours(const TextState& text, machine::Platform& platform);
void copy_line_to_screen(machine::Platform& platform, const MemoryPlan& memory);

}  // namespace demo
