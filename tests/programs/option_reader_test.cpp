/*
 * Checks the command line reader by walking it to its end and comparing what it yields. read_all
 * writes the steps of one walk as a single string, so a table row can state the items, their order
 * and the closing fault together. The last two tests call next() directly, to look at the state
 * after a fault and at the items themselves.
 */
#include "options/option_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using programs::OptionReader;
using programs::OptionSpec;

// An entry gives the long name, the short letter and whether a value is needed. frames has '\0'
// for its letter, and the tests spell it only as --frames.
constexpr OptionSpec kOptions[] = {
    {"out", 'o', true},
    {"frames", '\0', true},
    {"progress", 'p', false},
    {"help", 'h', false},
};

// What the reader yields, one word a step: "out=v" for an option with its
// value, "help" for one without, "[x]" for an operand, "!reason" at a fault.
std::string read_all(const std::vector<std::string>& args) {
  OptionReader reader(args, kOptions);
  std::string seen;
  // next() gives nothing at the end and at a fault alike, so only error(), read after the loop,
  // tells the two apart.
  while (const auto item = reader.next()) {
    if (!seen.empty()) seen += ' ';
    if (item->is_operand()) {
      seen += "[" + item->value + "]";
    } else {
      seen += std::string(item->option->name);
      // The '=' is written even for an empty value, which keeps "--out=" apart from an option that
      // takes none.
      if (item->option->takes_value) seen += "=" + item->value;
    }
  }
  if (!reader.error().empty()) seen += (seen.empty() ? "!" : " !") + reader.error();
  return seen;
}

struct Case {
  std::vector<std::string> args;
  std::string seen;
};

TEST(OptionReaderTest, ReadsTheGnuSpellings) {
  // Letters in one word are read in turn until one takes a value, and the rest of the word is that
  // value: "-pov" gives progress, then out with "v". A needed value is taken as it stands, even
  // "--help". The first "--" ends the options, so a second one is an operand.
  const Case cases[] = {
      {{}, ""},
      {{"--out", "v"}, "out=v"},
      {{"--out=v"}, "out=v"},
      {{"--out="}, "out="},
      {{"--out", ""}, "out="},
      {{"--out=a=b"}, "out=a=b"},
      {{"--out", "--help"}, "out=--help"},
      {{"-o", "v"}, "out=v"},
      {{"-ov"}, "out=v"},
      {{"-h"}, "help"},
      {{"-ph"}, "progress help"},
      {{"-pov"}, "progress out=v"},
      {{"--progress", "--frames", "7"}, "progress frames=7"},
      {{"--frames", "1", "--frames", "2"}, "frames=1 frames=2"},
      {{"a.png", "--help", "b.png"}, "[a.png] help [b.png]"},
      {{"-"}, "[-]"},
      {{"--", "--help", "-h"}, "[--help] [-h]"},
      {{"--help", "--", "--"}, "help [--]"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.args), c.seen) << ::testing::PrintToString(c.args);
}

TEST(OptionReaderTest, StopsAtTheFirstFaultNamingIt) {
  // Items ahead of the fault still come out: "-hx" yields help before it stops at 'x'. An unknown
  // long option is named without its value.
  const Case cases[] = {
      {{"--bogus"}, "!unknown option '--bogus'"},
      {{"--bogus=1"}, "!unknown option '--bogus'"},
      {{"--help", "-x", "--bogus"}, "help !unknown option '-x'"},
      {{"-hx"}, "help !unknown option '-x'"},
      {{"--out"}, "!option '--out' needs a value"},
      {{"--progress", "-o"}, "progress !option '-o' needs a value"},
      {{"--help=yes"}, "!option '--help' takes no value"},
      // A long name is given whole: no abbreviations.
      {{"--prog"}, "!unknown option '--prog'"},
      {{"--Help"}, "!unknown option '--Help'"},
      {{"---help"}, "!unknown option '---help'"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.args), c.seen) << ::testing::PrintToString(c.args);
}

TEST(OptionReaderTest, NothingMoreAfterAFault) {
  const std::vector<std::string> args = {"--bogus", "--help"};
  OptionReader reader(args, kOptions);
  EXPECT_FALSE(reader.next());
  // A fault is final: the second call must not go on to the good --help, and the error text stays
  // as it was.
  EXPECT_FALSE(reader.next());
  EXPECT_EQ(reader.error(), "unknown option '--bogus'");
}

TEST(OptionReaderTest, ItemsSayTheirOptionAsMessagesDo) {
  const std::vector<std::string> args = {"-o", "x", "y"};
  OptionReader reader(args, kOptions);
  const auto option = reader.next();
  ASSERT_TRUE(option);
  EXPECT_TRUE(option->is("out"));
  EXPECT_FALSE(option->is("frames"));
  // The argument was "-o", but spelled() gives the long form.
  EXPECT_EQ(option->spelled(), "--out");
  const auto operand = reader.next();
  ASSERT_TRUE(operand);
  EXPECT_TRUE(operand->is_operand());
  EXPECT_FALSE(operand->is("out"));
  EXPECT_EQ(operand->spelled(), "y");
}

}  // namespace
