#include "record/console_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What a ConsoleText writes for the demo's pieces of text, then end_line().
std::string written(const std::vector<std::string>& pieces, bool closes_lines) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  programs::record::ConsoleText console(stream, closes_lines);
  for (const auto& piece : pieces) console.write(piece);
  console.end_line();
  console.end_line();  // a second call adds nothing
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(ConsoleText, AnOpenLastLineIsEndedWhereLinesAreClosed) {
  struct Case {
    std::vector<std::string> pieces;
    bool closes_lines;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{"Press ESC!"}, true, "Press ESC!\n"},
      {{"Press ESC!"}, false, "Press ESC!"},  // a file keeps the demo's bytes
      {{"one\r\n", "two\r\n"}, true, "one\r\ntwo\r\n"},
      {{"one\r\n", "two"}, true, "one\r\ntwo\n"},
      {{"open", ""}, true, "open\n"},  // an empty piece leaves the line open
      {{}, true, ""},
      {{""}, true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(c.pieces, c.closes_lines), c.want) << c.want;
  }
}

TEST(ConsoleText, CodePage437IsWrittenInUtf8) {
  EXPECT_EQ(programs::record::console_utf8("a\x82\xdb"), "a\xc3\xa9\xe2\x96\x88");  // é and the full block
}

TEST(ConsoleText, StderrClosesLines) { EXPECT_TRUE(programs::record::closes_lines(stderr)); }

}  // namespace
