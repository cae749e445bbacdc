#include "page/page_prompt.h"

#include <algorithm>
#include <cctype>

#include "devices/vga.h"

namespace hosts {

namespace {

// The characters of the cursor's row, without their colour bytes.
std::array<char, machine::Vga::kTextColumns> cursor_row_text(const DisplayFrame& frame) {
  std::array<char, machine::Vga::kTextColumns> row{};
  const std::size_t start = std::size_t{frame.cursor_row} * machine::Vga::kTextColumns * 2;
  for (std::size_t column = 0; column < row.size(); ++column) {
    const auto character = static_cast<char>(frame.screen[start + 2 * column]);
    row[column] = std::isprint(static_cast<unsigned char>(character)) != 0 ? character : ' ';
  }
  return row;
}

bool contains_any_key(std::string_view row) {
  constexpr std::string_view kAnyKey = "any key";
  return std::search(row.begin(), row.end(), kAnyKey.begin(), kAnyKey.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != row.end();
}

// "Y/N" or "2:220h/4:240h" as "choose Y N" or "choose 2:220h 4:240h"; false
// when a part is empty, holds a blank or does not start with a letter or a
// digit, or the whole does not fit.
bool choices_of(std::string_view inside, std::array<char, PagePrompt::kLongest + 1>& out) {
  constexpr std::string_view kHead = "choose";
  if (kHead.size() + 1 + inside.size() > PagePrompt::kLongest) return false;
  std::size_t at = std::copy(kHead.begin(), kHead.end(), out.begin()) - out.begin();
  while (true) {
    const std::size_t end = std::min(inside.find('/'), inside.size());
    const std::string_view part = inside.substr(0, end);
    if (part.empty() || std::isalnum(static_cast<unsigned char>(part.front())) == 0 ||
        part.find(' ') != std::string_view::npos) {
      return false;
    }
    out[at++] = ' ';
    at = std::copy(part.begin(), part.end(), out.begin() + static_cast<std::ptrdiff_t>(at)) - out.begin();
    if (end == inside.size()) break;
    inside.remove_prefix(end + 1);
  }
  out[at] = '\0';
  return true;
}

}  // namespace

void PagePrompt::set(std::string_view text) {
  const std::size_t length = std::min(text.size(), kLongest);
  std::copy_n(text.begin(), length, text_.begin());
  text_[length] = '\0';
}

void PagePrompt::read_text_row(std::string_view row) {
  const std::size_t close = row.rfind(')');
  const std::size_t open = close == std::string_view::npos ? close : row.rfind('(', close);
  if (open != std::string_view::npos && row.find_first_not_of(' ', close + 1) == std::string_view::npos &&
      choices_of(row.substr(open + 1, close - open - 1), text_)) {
    return;
  }
  set(contains_any_key(row) ? "any" : "escape");
}

void PagePrompt::read(const DisplayFrame& frame, bool asks) {
  if (!asks) {
    set("");
  } else if (!frame.is_text()) {
    set("tap");
  } else {
    const auto row = cursor_row_text(frame);
    read_text_row(std::string_view(row.data(), row.size()));
  }
}

}  // namespace hosts
