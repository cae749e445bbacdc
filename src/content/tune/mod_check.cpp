// The refusals: a file that the demo cannot play as its tune, with the
// figures that show why and what to change.
#include "tune/mod_check.h"

#include <algorithm>
#include <vector>

#include "assets/data_file_layout.h"
#include "common/memory_plan.h"
#include "devices/memory_map.h"
#include "format/build_error.h"
#include "format/listing.h"
#include "format/numbers.h"
#include "tune/mod_layout.h"
#include "tune/mod_warnings.h"

namespace content::tune {

namespace {

using namespace mod_format;

constexpr std::size_t kOrdersRead = 64;       // the demo's loader reads orders 0-63
constexpr std::size_t kPatternCapacity = 64;  // the demo's pattern store holds patterns 0-63
// The largest even number that fits in 16 bits; a MOD gives its sample lengths in 16-bit words.
constexpr std::size_t kLongestSample = 65'534;
constexpr std::size_t kLargestSamplesNamed = 3;
constexpr const char* kWhatThePlayerPlays =
    "the demo plays 4-channel, 31-sample MODs (the M.K. kind that ProTracker saves)";

// Nothing is put between the name and `what`, so each message brings its own beginning: ": "
// before a statement, or a space before a verb such as "is".
[[noreturn]] void refuse(std::string_view file_name, const std::string& what) {
  throw BuildError(std::string(file_name) + what);
}

// An empty string from other_format means that the module is of the kind the demo plays.
void refuse_other_format(std::span<const std::uint8_t> mod, std::string_view file_name) {
  const std::string other = other_format(mod);
  if (other.empty()) return;
  refuse(file_name, " is " + other + "; " + kWhatThePlayerPlays + ": save it from a tracker as one");
}

// The limit of the format is tested before the demo's smaller one, so that each length gets the
// message that fits it: 200 is more than an order list can have, while 100 is a sound MOD that
// must be shortened by 36.
void check_song_length(const ModLayout& layout, std::string_view file_name) {
  if (layout.song_length == 0) refuse(file_name, ": the song has no positions (its length is 0)");
  if (layout.song_length > kOrderCount) {
    refuse(file_name, ": the song's length is " + std::to_string(layout.song_length) +
                          "; a MOD's order list has 128 positions");
  }
  if (layout.song_length > kOrdersRead) {
    refuse(file_name, ": the song has " + std::to_string(layout.song_length) +
                          " positions; the demo reads the first 64 of the order list: shorten the song by " +
                          std::to_string(layout.song_length - kOrdersRead));
  }
}

// Only the song's own positions are looked at; what the order list names after them is left to
// patterns_held. Pattern 63 passes and 64 is refused. The song's length must have been checked
// before, as it bounds the index into the orders.
void check_patterns_played(const ModLayout& layout, std::string_view file_name) {
  for (std::size_t position = 0; position < layout.song_length; ++position) {
    const std::size_t pattern = layout.orders[position];
    if (pattern < kPatternCapacity) continue;
    refuse(file_name, ": order " + std::to_string(position) + " plays pattern " + std::to_string(pattern) +
                          "; the demo holds patterns 0 to 63: renumber the patterns to at most 63");
  }
}

// How many patterns the file holds: as ProTracker counts them, from all of
// the order list; or, for a file saved by a program that counts only the
// song's positions, as the demo counts them. The demo reads its samples
// from where its own count puts them, so the two must agree.
std::size_t patterns_held(const ModLayout& layout, std::span<const std::uint8_t> mod,
                          std::string_view file_name) {
  const std::size_t listed = layout.patterns_listed;
  const std::size_t played = layout.patterns_played;
  // Where the two counts differ, the file's size decides. With 10 patterns played and 12 listed, a
  // file too short for 12 patterns and the samples is taken to hold 10; one long enough for them
  // is refused below. So whatever is returned is the demo's own count.
  if (listed == played || mod.size() < layout.size_with(listed)) return played;
  // The song's positions name no pattern as high as `listed` - 1, or the counts would agree, so
  // the search for the entry to report starts behind them.
  const auto entry = std::find(layout.orders.begin() + static_cast<std::ptrdiff_t>(layout.song_length),
                               layout.orders.end(), static_cast<std::uint8_t>(listed - 1));
  refuse(file_name,
         ": order list entry " + std::to_string(entry - layout.orders.begin()) + ", after the song's " +
             count_of(layout.song_length, "position", "positions") + ", names pattern " +
             std::to_string(listed - 1) + ", so the file holds " + std::to_string(listed) +
             " patterns; the demo counts " + std::to_string(played) +
             " from the song's positions and would read pattern bytes as samples: remove patterns " +
             std::to_string(played) + " to " + std::to_string(listed - 1) +
             " or clear the order list after the song's end");
}

// Bytes behind the last sample are accepted; only missing ones are refused.
void check_whole(const ModLayout& layout, std::size_t patterns, std::span<const std::uint8_t> mod,
                 std::string_view file_name) {
  const std::size_t samples_at = kHeaderSize + patterns * kPatternSize;
  const std::string ends = "the file ends at byte " + with_commas(mod.size());
  if (mod.size() < samples_at) {
    refuse(file_name, " is cut short: its " + std::to_string(patterns) + " patterns take bytes 1,084 to " +
                          with_commas(samples_at) + ", but " + ends);
  }
  // Samples lie one after another behind the patterns, so a running end finds the first one cut
  // off. The missing bytes are counted for the whole module: with samples of 1,000 and 2,000 bytes
  // and only 500 present, the first is named and 2,500 are missing.
  std::size_t end = samples_at;
  for (const ModSample& sample : layout.samples) {
    end += sample.length;
    if (end <= mod.size()) continue;
    refuse(file_name, " is cut short: sample " + sample.label() + " (" + with_commas(sample.length) +
                          " bytes) runs to byte " + with_commas(end) + ", but " + ends + "; " +
                          with_commas(layout.size_with(patterns) - mod.size()) + " bytes are missing");
  }
}

void check_sample_store(const ModLayout& layout, std::string_view file_name) {
  for (const ModSample& sample : layout.samples) {
    if (sample.length <= kLongestSample) continue;
    refuse(file_name, ": sample " + sample.label() + " is " + with_commas(sample.length) +
                          " bytes; the demo's player holds at most 65,534 bytes of a sample");
  }
  // The size of the store comes from the demo's own memory layout, so this limit follows any
  // change made there.
  const auto memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  std::size_t taken = 0;
  // Each sample takes whole 16-byte paragraphs: 100 bytes count as 112, 65,534 as 65,536, and an
  // empty sample as none. The sum can therefore pass the limit though the bare lengths would fit.
  for (const ModSample& sample : layout.samples) taken += (sample.length + 15u) & ~std::size_t{15};
  if (taken > memory.sample_store.size) {
    refuse(file_name, ": the samples take " + with_commas(taken) + " bytes in the demo's sample store of " +
                          with_commas(memory.sample_store.size));
  }
}

// The patterns that the file holds and the song does not play.
std::vector<std::string> unused_patterns(const ModLayout& layout, std::size_t patterns) {
  std::vector<std::string> unused;
  for (std::size_t pattern = 0; pattern < patterns; ++pattern) {
    const auto end = layout.orders.begin() + static_cast<std::ptrdiff_t>(layout.song_length);
    // Searching only as far as the song's end keeps a pattern named by a later entry among the
    // unused. A song of patterns 0 and 2 gives "1".
    if (std::find(layout.orders.begin(), end, pattern) == end) unused.push_back(std::to_string(pattern));
  }
  return unused;
}

// Measures the module by its layout and not by the file's length, so bytes behind the last sample
// don't count against the room. The message gathers what could be cut: the largest samples and the
// patterns not in the song.
void check_room(const ModLayout& layout, std::size_t patterns, std::string_view file_name) {
  const std::size_t size = layout.size_with(patterns);
  const std::size_t room = demo::data_file::kModBlockLimit;
  if (size <= room) return;
  std::vector<ModSample> largest(layout.samples.begin(), layout.samples.end());
  // Stable, so samples of equal length are named in the order of their numbers.
  std::stable_sort(largest.begin(), largest.end(),
                   [](const ModSample& a, const ModSample& b) { return a.length > b.length; });
  std::vector<std::string> named;
  // The lengths fall from here on, so the first empty sample ends the list; it may then name fewer
  // than three, or none.
  for (std::size_t k = 0; k < kLargestSamplesNamed && largest[k].length > 0; ++k) {
    named.push_back(largest[k].label() + " " + with_commas(largest[k].length) + " bytes");
  }
  std::string text = " is " + with_commas(size) + " bytes; " + with_commas(room) +
                     " fit: " + with_commas(size - room) + " bytes must go.";
  if (!named.empty()) text += " Largest samples: " + listed(named) + ".";
  text +=
      " Shorten samples, or downsample them (at half the rate a sample takes half the bytes, its "
      "notes an octave lower), or drop unused patterns";
  const auto unused = unused_patterns(layout, patterns);
  if (!unused.empty()) {
    text += " (" + std::string(unused.size() == 1 ? "pattern " : "patterns ") + listed(unused) +
            ", 1,024 bytes each, " + (unused.size() == 1 ? "is" : "are") + " not in the song)";
  }
  refuse(file_name, text + ".");
}

}  // namespace

// The order of the checks matters: the song's length must be in range before its positions are
// walked, and the pattern count settled before the samples' place and the module's size are worked
// out from it. The first refusal throws, so a report is made only for a module that passed them
// all.
TuneReport check_tune(std::span<const std::uint8_t> mod, std::string_view file_name) {
  refuse_other_format(mod, file_name);
  const ModLayout layout = read_layout(mod);
  check_song_length(layout, file_name);
  check_patterns_played(layout, file_name);
  const std::size_t patterns = patterns_held(layout, mod, file_name);
  check_whole(layout, patterns, mod, file_name);
  check_sample_store(layout, file_name);
  check_room(layout, patterns, file_name);

  TuneReport report;
  report.tag = layout.tag;
  // The size by the layout, which is less than the file's when bytes follow the last sample.
  report.module_size = layout.size_with(patterns);
  report.positions = layout.song_length;
  report.patterns = patterns;
  report.samples =
      static_cast<std::size_t>(std::count_if(layout.samples.begin(), layout.samples.end(),
                                             [](const ModSample& sample) { return sample.length > 0; }));
  report.sample_bytes = layout.sample_bytes;
  report.warnings = tune_warnings(mod, layout, patterns, file_name);
  return report;
}

}  // namespace content::tune
