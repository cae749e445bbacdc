#pragma once

#include <array>
#include <string_view>

#include "shared/display_frame.h"

namespace hosts {

// What the program waits for, read off the screen as a person reads it, so
// that the page can offer buttons for it on a screen without a keyboard:
//   "choose K[:HINT] ..."  the keys a question names at its end, "(Y/N)"
//                          or "(2:220h/4:240h)"
//   "any"                  a line that asks for any key
//   "escape"               any other question in text mode (the disk error
//                          and its replies): Escape or another key
//   "tap"                  a graphics part that a key ends
//   ""                     the program does not ask the keyboard
class PagePrompt {
 public:
  static constexpr std::size_t kLongest = 48;

  // `asks`: the program asked the keyboard during the frame before `frame`.
  void read(const DisplayFrame& frame, bool asks);
  [[nodiscard]] const char* text() const { return text_.data(); }

 private:
  void set(std::string_view text);
  void read_text_row(std::string_view row);

  std::array<char, kLongest + 1> text_{};
};

}  // namespace hosts
