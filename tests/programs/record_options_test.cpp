/*
 * Checks how the recorder's command line becomes its options. parse_options reads the arguments
 * first; use_key_file then changes those options in place, filling in the card and frame limit
 * that the arguments left open and checking the wanted pictures against the resulting limit.
 */
#include "record/record_options.h"

#include <gtest/gtest.h>

namespace {

using programs::record::parse_options;

TEST(RecordOptionsTest, ParsesEveryOption) {
  std::string error;
  // Both keys sit in one argument, "n n". The last picture is asked for at 700, which is also the
  // frame limit, so the limit itself is still allowed.
  const auto options = parse_options({"--keys", "n n", "--frames", "700", "--png-at", "1,100,700", "--out",
                                      "shots", "--dump", "d.bin", "--data", "my.dat"},
                                     error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->keys.keys.size(), 2u);
  EXPECT_EQ(options->frame_limit, 700u);
  EXPECT_EQ(options->png_at, (std::vector<std::uint64_t>{1, 100, 700}));
  EXPECT_EQ(options->out_dir, "shots");
  EXPECT_EQ(options->dump_file, "d.bin");
  EXPECT_EQ(options->data_file, "my.dat");
}

TEST(RecordOptionsTest, TakesValuesAfterAnEqualsSign) {
  std::string error;
  const auto options =
      parse_options({"--keys=y 7 2 n", "--frames=700", "--png-at=1,100", "--card=slow", "-h"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->keys.keys.size(), 4u);
  EXPECT_EQ(options->frame_limit, 700u);
  EXPECT_EQ(options->png_at, (std::vector<std::uint64_t>{1, 100}));
  EXPECT_EQ(options->card, machine::SoundCardKind::slow);
  EXPECT_TRUE(options->help);
}

TEST(RecordOptionsTest, DefaultsStopAfterTenMinutes) {
  std::string error;
  const auto options = parse_options({}, error);
  ASSERT_TRUE(options);
  // Ten minutes at about 70.0863 frames a second are 42,051.8 frames, rounded up to 42,052.
  EXPECT_EQ(options->frame_limit, 42'052u);
  EXPECT_TRUE(options->png_at.empty());
}

TEST(RecordOptionsTest, RejectsMalformedOptionsWithAReason) {
  // The bare "frames" and the "--help" behind "--" are both operands, which are refused here.
  // "--frames=" and "--out=" do carry a value, but an empty one.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--frames"},       {"--frames", "0"},  {"--frames", "ten"},
      {"--png-at", "1,,2"}, {"--png-at", "5,"}, {"--keys", "y zz"}, {"frames"},
      {"--frames="},        {"--progress=1"},   {"--out="},         {"--", "--help"}};
  for (const auto& args : cases) {
    std::string error;
    EXPECT_FALSE(parse_options(args, error)) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace

namespace {

// A key file's card and limit count where the command line is silent, and
// the limit it sets is checked against the retraces asked for.
TEST(RecordOptionsTest, AKeyFileSetsWhatTheCommandLineLeaves) {
  std::string error;
  // The script is filled in by hand and passed to use_key_file already parsed; run.keys serves as
  // the name that messages give.
  hosts::KeyScript script;
  script.card = machine::SoundCardKind::absent;
  script.frames = 500;
  auto options = parse_options({"--keys-file", "run.keys", "--png-at", "400"}, error);
  ASSERT_TRUE(options) << error;
  ASSERT_TRUE(programs::record::use_key_file(*options, script, error)) << error;
  EXPECT_EQ(options->card, machine::SoundCardKind::absent);
  // The limit from the file replaces the default of 42,052 and then counts as given, just as if
  // --frames had set it.
  EXPECT_EQ(options->frame_limit, 500u);
  EXPECT_TRUE(options->frame_limit_given);

  // The file says absent and 500, but what the command line states wins on both counts.
  options = parse_options({"--keys-file", "run.keys", "--card", "slow", "--frames", "900"}, error);
  ASSERT_TRUE(options && programs::record::use_key_file(*options, script, error)) << error;
  EXPECT_EQ(options->card, machine::SoundCardKind::slow);
  EXPECT_EQ(options->frame_limit, 900u);

  // Retrace 600 gets through parse_options, where the limit is still 42,052. It is refused only
  // when the file brings the limit down to 500, so this check has to come after the file's limit
  // is in place.
  options = parse_options({"--keys-file", "run.keys", "--png-at", "600"}, error);
  ASSERT_TRUE(options);
  EXPECT_FALSE(programs::record::use_key_file(*options, script, error));
  EXPECT_EQ(error, "--png-at 600 lies after the last retrace, 500, which the key file run.keys sets");

  // This clash shows in the arguments alone, so parse_options refuses it without a key script.
  EXPECT_FALSE(parse_options({"--keys", "y", "--keys-file", "run.keys"}, error));
  EXPECT_EQ(error, "--keys and --keys-file both give keys: use one of them");
}

}  // namespace
