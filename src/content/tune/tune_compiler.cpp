#include "tune/tune_compiler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/build_error.h"
#include "mod/playback_rate.h"
#include "tune/instruments.h"
#include "tune/pitch.h"

namespace content::tune {

namespace {

constexpr std::uint32_t kStepNumerator = demo::kStepNumeratorTable[1];  // at 10,000 Hz

constexpr std::uint8_t kSlideUp = 0x1;
constexpr std::uint8_t kSlideDown = 0x2;
constexpr std::uint8_t kSetVolume = 0xC;
constexpr std::uint8_t kPatternBreak = 0xD;
constexpr std::uint8_t kSetSpeed = 0xF;

std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A comment starts with a "#" at the start of a word ("f#4" is a pitch).
std::string_view without_comment(std::string_view line) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == '#' && (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t'))
      return line.substr(0, at);
  }
  return line;
}

// The lowest note of a pitched sample reads about this many 1/256 bytes
// of it for each output sample: enough for the player's whole steps to come
// within a few cents of every pitch, and few enough for the sample to stay
// short.
constexpr double kLowestNoteStep = 180.0;
// The pitches a note may have, C1 to C7.
constexpr int kLowestPitch = 24;
constexpr int kHighestPitch = 96;

struct TuneInstrument {
  std::uint8_t number = 0;
  std::string recipe_name;
  Recipe recipe;
  std::vector<TuneNote> notes;  // the notes it plays in the tune
};

// A pitched note whose period is chosen once its sample is made. A tied
// note (slurred, or the end of a glide) changes the pitch of the channel's
// playing note without starting it again: its cell holds the period alone.
struct PendingNote {
  std::size_t pattern = 0;
  std::size_t row = 0;
  std::size_t channel = 0;
  TuneNote note;
  std::uint8_t sample = 0;
};

// A note that glides into the channel's next note: the rows of it whose
// cells slide the pitch (from `first_row`, `rows` of them, `skipped` rows
// after the note starts), and the notes it glides between.
struct Glide {
  std::size_t pattern = 0;
  std::size_t channel = 0;
  std::size_t first_row = 0;
  std::size_t rows = 0;
  std::size_t skipped = 0;
  std::size_t from = 0;  // index into the pending notes
  std::size_t to = 0;
};

// The mixer moves a note's slide on once every this many output samples
// from the note's start, at every output sample but a row's last.
constexpr std::size_t kTickLength = 350;

// What a channel's held note is doing at a row, for its fade.
struct FadeState {
  double fade = 0;     // dB a second
  double level = 0;    // the volume it started from
  double seconds = 0;  // since then
  int written = 0;     // the volume last set
  bool pitched = false;
};

// The share of its volume at which a held pitched note sounds in its last
// row when the next note or a silence cuts it: the mixer cannot ramp, so
// the cut is made in two steps of half the size each.
constexpr double kLetGo = 0.5;

struct PartState {
  std::string name;
  std::size_t index = 0;  // its pattern
  std::optional<std::uint8_t> speed;
  std::size_t bar = 16;
  int level = 100;  // percent of every volume in the part
  std::array<std::size_t, kChannels> length{};
  std::array<bool, kChannels> used{};
};

class Compiler {
 public:
  explicit Compiler(std::string_view source_name) : source_name_(source_name) {}

  void line(std::size_t number, std::string_view text) {
    line_ = number;
    text = without_comment(text);
    const auto words = split_words(text);
    if (words.empty()) return;
    if (part_) {
      if (words[0] == "end") {
        end_part();
      } else {
        channel_line(words);
      }
    } else if (words[0] == "title") {
      const auto at = text.find("title") + 5;
      const auto first = text.find_first_not_of(" \t", at);
      module_.title = first == std::string_view::npos ? "" : std::string(text.substr(first));
      while (!module_.title.empty() && (module_.title.back() == ' ' || module_.title.back() == '\r')) {
        module_.title.pop_back();
      }
    } else if (words[0] == "sample") {
      sample_line(words);
    } else if (words[0] == "part") {
      part_line(words);
    } else if (words[0] == "song") {
      song_line(words);
    } else {
      fail("unknown line \"" + words[0] + "\"");
    }
  }

  Module finish() {
    if (part_) fail("part \"" + part_->name + "\" has no end");
    if (module_.orders.empty()) fail("no song line");
    make_samples();
    for (const auto& [name, index] : part_index_) {
      if (std::find(module_.orders.begin(), module_.orders.end(), index) == module_.orders.end()) {
        fail("part \"" + name + "\" is never played");
      }
    }
    return module_;
  }

 private:
  [[noreturn]] void fail(const std::string& message) const {
    throw BuildError(std::string(source_name_) + ":" + std::to_string(line_) + ": " + message);
  }

  int number(const std::string& word, int low, int high) const {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < low || value > high) {
      fail("\"" + word + "\" is not a number from " + std::to_string(low) + " to " + std::to_string(high));
    }
    return value;
  }

  void sample_line(const std::vector<std::string>& words) {
    if (words.size() != 6 || words[4] != "volume") fail("expected: sample NUMBER NAME RECIPE volume V");
    const auto sample_number = static_cast<std::size_t>(number(words[1], 1, 31));
    if (sample_number != module_.samples.size() + 1) fail("samples must be numbered 1, 2, 3, ... in order");
    if (instruments_.count(words[2]) != 0) fail("sample \"" + words[2] + "\" is named twice");
    const auto recipe = recipe_named(words[3]);
    if (!recipe) fail("no recipe \"" + words[3] + "\"");
    Sample sample;
    sample.name = words[2];
    sample.volume = static_cast<std::uint8_t>(number(words[5], 0, 64));
    module_.samples.push_back(std::move(sample));
    instruments_[words[2]] = {static_cast<std::uint8_t>(sample_number), words[3], *recipe, {}};
  }

  // Makes every sample for the notes it plays, and gives each pitched note
  // the period that plays it closest to its pitch.
  void make_samples() {
    for (auto& [name, instrument] : instruments_) {
      const Voice voice = instrument.recipe.pitched ? tuned_voice(instrument) : drum_voice();
      Sample& sample = module_.samples[instrument.number - 1u];
      const Instrument made = synthesize(instrument.recipe_name, voice);
      sample.data = made.data;
      sample.loop_start = made.loop_start;
      sample.loop_length = made.loop_length;
      sample.cycle = instrument.recipe.pitched ? voice.cycle : 0.0;
    }
    std::map<std::uint8_t, std::pair<double, std::size_t>> offsets;  // per sample: cents, notes
    for (const PendingNote& note : pending_) {
      Cell& cell = module_.patterns[note.pattern][note.row][note.channel];
      const Sample& sample = module_.samples[note.sample - 1u];
      cell.period =
          best_period(frequency_of(note.note.midi), sample.cycle, note.note.row_length, sample.loop_length);
      const double demo =
          played_frequency(cell.period, sample.cycle, note.note.row_length, sample.loop_length);
      const double tracker = tracker_bytes_per_second(nearest_tracker_period(cell.period)) / sample.cycle;
      auto& [sum, count] = offsets[note.sample];
      sum += cents(demo, tracker);
      ++count;
    }
    // A tracker plays each sample about 40 cents lower than the demo does;
    // its finetune takes it up to the demo's pitch, to the nearest eighth of a
    // semitone, so that the module sounds the same in a tracker.
    for (auto& [name, instrument] : instruments_) {
      Sample& sample = module_.samples[instrument.number - 1u];
      double offset = cents(bytes_per_second(kDrumPeriod), tracker_bytes_per_second(kDrumPeriod));
      if (const auto found = offsets.find(instrument.number); found != offsets.end()) {
        offset = found->second.first / static_cast<double>(found->second.second);
      }
      sample.finetune = std::clamp(static_cast<int>(std::lround(offset / 12.5)), -8, 7);
    }
    for (const Glide& glide : glides_) slide_cells(glide);
  }

  // Fills a glide's rows with the slide that takes the step from its note's
  // to the next one's by the end of its rows; the next note's period then
  // sets the step exactly.
  void slide_cells(const Glide& glide) {
    const PendingNote& from = pending_[glide.from];
    const PendingNote& to = pending_[glide.to];
    const auto step_of = [&](const PendingNote& note) {
      return static_cast<int>(kStepNumerator / module_.patterns[note.pattern][note.row][note.channel].period);
    };
    const std::size_t moving = from.note.row_length - 1u;
    const std::size_t ticks =
        (glide.skipped + glide.rows) * moving / kTickLength - glide.skipped * moving / kTickLength;
    const int change = step_of(to) - step_of(from);
    const int per_tick = static_cast<int>(
        std::lround(std::abs(change) / static_cast<double>(std::max<std::size_t>(ticks, 1))));
    // A slide down of p lowers the step by p + 1 a tick.
    const auto parameter =
        static_cast<std::uint8_t>(std::clamp(change > 0 ? per_tick : per_tick - 1, 1, 255));
    for (std::size_t r = 0; r < glide.rows; ++r) {
      Cell& cell = module_.patterns[glide.pattern][glide.first_row + r][glide.channel];
      cell.effect = change > 0 ? kSlideUp : kSlideDown;
      cell.parameter = parameter;
    }
  }

  static Voice drum_voice() { return {0.0, 0, bytes_per_second(kDrumPeriod)}; }

  // The cycle length, and the number of cycles in the loop, that bring the
  // sample's notes closest to their pitches; the loop holds a whole number
  // of bytes and of cycles.
  static Voice tuned_voice(const TuneInstrument& instrument) {
    const auto& notes = instrument.notes;
    int lowest = notes.empty() ? 60 : notes.front().midi;
    for (const TuneNote& note : notes) lowest = std::min(lowest, note.midi);
    const double cycle = kLowestNoteStep * kOutputRate / (256.0 * frequency_of(lowest));
    Voice best;
    double best_miss = 0;
    for (std::size_t cycles = instrument.recipe.fewest_loop_cycles;
         cycles <= instrument.recipe.most_loop_cycles; ++cycles) {
      const double bytes = cycle * static_cast<double>(cycles);
      const auto last = static_cast<std::size_t>(1.015 * bytes);
      for (auto loop = 2 * static_cast<std::size_t>(0.985 * bytes / 2); loop <= last; loop += 2) {
        const double candidate = static_cast<double>(loop) / static_cast<double>(cycles);
        const double miss = worst_miss(notes, candidate, loop);
        if (best.cycle == 0 || miss < best_miss) {
          best = {candidate, cycles, frequency_of(lowest) * candidate};
          best_miss = miss;
        }
      }
    }
    return best;
  }

  void part_line(const std::vector<std::string>& words) {
    if (words.size() < 2 || words.size() % 2 != 0) fail("expected: part NAME [speed S] [bar ROWS] [level P]");
    if (part_index_.count(words[1]) != 0) fail("part \"" + words[1] + "\" is defined twice");
    PartState part;
    part.name = words[1];
    for (std::size_t i = 2; i < words.size(); i += 2) {
      if (words[i] == "speed") {
        part.speed = static_cast<std::uint8_t>(number(words[i + 1], 1, 30));
      } else if (words[i] == "bar") {
        part.bar = static_cast<std::size_t>(number(words[i + 1], 1, 64));
      } else if (words[i] == "level") {
        part.level = number(words[i + 1], 1, 100);
      } else {
        fail("unknown part setting \"" + words[i] + "\"");
      }
    }
    if (part.speed) speed_ = *part.speed;
    part.index = module_.patterns.size();
    if (part.index >= 64) fail("more than 64 parts");
    module_.patterns.emplace_back();
    part_ = part;
  }

  void song_line(const std::vector<std::string>& words) {
    module_.sections.push_back({module_.orders.size(), words.size() - 1});
    for (std::size_t i = 1; i < words.size(); ++i) {
      const auto found = part_index_.find(words[i]);
      if (found == part_index_.end()) fail("no part \"" + words[i] + "\"");
      if (module_.orders.size() == 128) fail("the song has more than 128 positions");
      module_.orders.push_back(static_cast<std::uint8_t>(found->second));
    }
  }

  // "( a b )*2 c" as "a b a b c".
  std::vector<std::string> expand(const std::vector<std::string>& tokens, std::size_t& at, bool inner) const {
    std::vector<std::string> out;
    while (at < tokens.size()) {
      const std::string& token = tokens[at++];
      if (token == "(") {
        const auto group = expand(tokens, at, true);
        if (at == 0 || at > tokens.size() || tokens[at - 1].rfind(")*", 0) != 0)
          fail("\"(\" without \")*N\"");
        const int times = number(tokens[at - 1].substr(2), 1, 64);
        for (int t = 0; t < times; ++t) out.insert(out.end(), group.begin(), group.end());
      } else if (token.rfind(")*", 0) == 0) {
        if (!inner) fail("\")*N\" without \"(\"");
        return out;
      } else {
        out.push_back(token);
      }
    }
    if (inner) fail("\"(\" without \")*N\"");
    return out;
  }

  void channel_line(const std::vector<std::string>& words) {
    std::string head = words[0];
    std::size_t first_token = 1;
    std::optional<std::string> instrument;
    if (head.back() == ':') {
      head.pop_back();
    } else if (words.size() >= 2 && words[1].back() == ':') {
      instrument = words[1].substr(0, words[1].size() - 1);
      first_token = 2;
    }
    const auto channel = static_cast<std::size_t>(number(head, 0, 3));
    if (instrument && gliding_[channel]) fail("a glide must lead into a note of the same sample");
    if (instrument) current_[channel] = known_sample(*instrument);
    std::size_t at = first_token;
    const auto tokens = expand(words, at, false);
    part_->used[channel] = true;
    for (const auto& token : tokens) token_into(channel, token);
  }

  // The name of a sample that the source has defined.
  std::string known_sample(const std::string& name) const {
    instrument_named(name);
    return name;
  }

  const TuneInstrument& instrument_named(const std::string& name) const {
    const auto found = instruments_.find(name);
    if (found == instruments_.end()) fail("no sample \"" + name + "\"");
    return found->second;
  }

  Cell& cell(std::size_t channel, std::size_t row) { return module_.patterns[part_->index][row][channel]; }

  void token_into(std::size_t channel, const std::string& token) {
    std::size_t& row = part_->length[channel];
    if (token == "|") {
      if (row % part_->bar != 0) {
        fail("channel " + std::to_string(channel) + ": a bar line after " + std::to_string(row % part_->bar) +
             " rows of a bar of " + std::to_string(part_->bar));
      }
      return;
    }
    if (token[0] == '@') {
      if (gliding_[channel]) fail("a glide must lead into a note of the same sample");
      current_[channel] = known_sample(token.substr(1));
      return;
    }
    const bool glides = token.back() == '>';
    // "&PITCH/ROWS": slurred, the note changes the pitch of the one that
    // sounds without starting it again.
    const bool slurred = token[0] == '&';
    const std::string written =
        token.substr(slurred ? 1 : 0, token.size() - (slurred ? 1 : 0) - (glides ? 1 : 0));
    const auto slash = written.find('/');
    if (slash == std::string::npos || slash == 0) fail("\"" + token + "\" is not WHAT/ROWS");
    const auto bang = written.find('!', slash);
    const std::string what = written.substr(0, slash);
    const int rows = number(
        written.substr(slash + 1, bang == std::string::npos ? std::string::npos : bang - slash - 1), 1, 64);
    if (row + static_cast<std::size_t>(rows) > kRows)
      fail("channel " + std::to_string(channel) + " is longer than 64 rows");
    Cell& here = cell(channel, row);
    const bool tied = gliding_[channel].has_value();
    tied_note_ = false;
    slur_next_ = slurred;
    if (what == "-") {
      here = {0, 0, kSetVolume, 0};
    } else if (what != "~") {
      here = note_cell(channel, what);
    }
    if (slurred && (!tied_note_ || tied)) fail("only a note can be slurred, and not the end of a glide");
    if (slurred && sounding_[channel] != instrument_named(*current_[channel]).number)
      fail("a slurred note needs a note of its sample that sounds before it");
    if (tied) end_glide(channel, what);
    if (what == "-") sounding_[channel] = 0;
    if (here.sample != 0) sounding_[channel] = drum_note_ ? 0 : here.sample;
    if (bang != std::string::npos) {
      if (what == "-") fail("silence has no volume");
      here.effect = kSetVolume;
      here.parameter = scaled(number(written.substr(bang + 1), 0, 64));
    } else if (here.sample != 0 && part_->level != 100) {
      here.effect = kSetVolume;
      here.parameter = scaled(module_.samples[here.sample - 1u].volume);
    }
    if (glides) begin_glide(channel, what, static_cast<std::size_t>(rows));
    row += static_cast<std::size_t>(rows);
  }

  // A volume at the part's level; a sound that is heard stays heard.
  std::uint8_t scaled(int volume) const {
    if (volume == 0) return 0;
    return static_cast<std::uint8_t>(std::max(2L, std::lround(volume * part_->level / 100.0)));
  }

  // "PITCH/ROWS>": the note glides into the channel's next one, which then
  // sounds on without starting again. The slide fills the note's rows, but
  // its first when that sets a volume.
  void begin_glide(std::size_t channel, const std::string& what, std::size_t rows) {
    if (!midi_of(what) || tied_note_) fail("only a note that starts can glide: \"" + what + "\"");
    const std::size_t row = part_->length[channel];
    const std::size_t skipped = cell(channel, row).effect == kSetVolume ? 1 : 0;
    if (rows == skipped) fail("a glide of one row cannot also set a volume");
    gliding_[channel] =
        Glide{part_->index, channel, row + skipped, rows - skipped, skipped, pending_.size() - 1, 0};
    // Kept from the fades and the song's effects until the slide is known.
    for (std::size_t r = row + skipped; r < row + rows; ++r) cell(channel, r).effect = kSlideUp;
  }

  void end_glide(std::size_t channel, const std::string& what) {
    Glide glide = *gliding_[channel];
    gliding_[channel].reset();
    if (!tied_note_) fail("a glide must lead into a note of the same part, not \"" + what + "\"");
    glide.to = pending_.size() - 1;
    glides_.push_back(glide);
  }

  Cell note_cell(std::size_t channel, const std::string& what) {
    tied_note_ = false;
    drum_note_ = false;
    if (const auto pitch = midi_of(what)) {
      if (!current_[channel]) fail("channel " + std::to_string(channel) + " has no instrument for " + what);
      auto& instrument = instruments_[*current_[channel]];
      if (!instrument.recipe.pitched) fail(what + " on a drum: drums play at their own note");
      if (*pitch < kLowestPitch || *pitch > kHighestPitch) fail(what + " is outside the tune's pitches");
      const TuneNote note{*pitch, demo::kSpeedTable[speed_]};
      instrument.notes.push_back(note);
      pending_.push_back({part_->index, part_->length[channel], channel, note, instrument.number});
      tied_note_ = gliding_[channel].has_value() || slur_next_;
      return {tied_note_ ? std::uint8_t{0} : instrument.number, 0, 0, 0};
    }
    tied_note_ = false;
    drum_note_ = true;
    const auto& drum = instrument_named(what);
    if (drum.recipe.pitched) fail("\"" + what + "\" is pitched: write its notes as pitches");
    return {drum.number, kDrumPeriod, 0, 0};
  }

  // Puts an effect into the first channel of `row` whose effect is free,
  // or the last one with `from_the_last`.
  bool try_place_effect(std::size_t row, std::uint8_t effect, std::uint8_t parameter,
                        bool from_the_last = false) {
    for (std::size_t c = 0; c < kChannels; ++c) {
      Cell& channel_cell = module_.patterns[part_->index][row][from_the_last ? kChannels - 1 - c : c];
      if (channel_cell.effect == 0 && channel_cell.parameter == 0) {
        channel_cell.effect = effect;
        channel_cell.parameter = parameter;
        return true;
      }
    }
    return false;
  }

  void place_effect(std::size_t row, std::uint8_t effect, std::uint8_t parameter, const char* what,
                    bool from_the_last = false) {
    if (try_place_effect(row, effect, parameter, from_the_last)) return;
    fail(std::string("part \"") + part_->name + "\": no channel is free for the " + what + " in row " +
         std::to_string(row));
  }

  // A tracker counts a row as `speed` ticks of 2.5 / tempo seconds; the
  // demo's player takes its row length from the speed table and ignores a
  // set-speed parameter of 31 or more, which a tracker reads as the tempo.
  // This tempo gives a tracker's row nearly the demo's length.
  static std::uint8_t tracker_tempo(std::uint8_t speed) {
    return static_cast<std::uint8_t>(std::lround(25'000.0 * speed / demo::kSpeedTable[speed]));
  }

  const Recipe& recipe_of(std::uint8_t sample) const {
    for (const auto& [name, instrument] : instruments_) {
      if (instrument.number == sample) return instrument.recipe;
    }
    fail("no sample " + std::to_string(sample));
  }
  double fade_of(std::uint8_t sample) const { return recipe_of(sample).fade; }
  bool pitched(std::uint8_t sample) const { return recipe_of(sample).pitched; }

  // Whether the channel's sound is cut at `row`: a note starts there, or a
  // silence. (At the end of a part the next one is taken to cut it: each
  // starts its channels afresh.)
  bool cut_at(std::size_t channel, std::size_t row) {
    const Cell& there = cell(channel, row);
    return there.sample != 0 || there == Cell{0, 0, kSetVolume, 0};
  }

  // Lowers the volume of the channel's held notes row by row, as far as
  // their instruments fade, and lets a pitched one go in its last row
  // before a cut, in the cells that hold nothing else. A note, a
  // silence or a volume of the source's own starts the count again; a note
  // goes on fading from one part into the next.
  void fade_channel(std::size_t channel, std::size_t rows) {
    const double row_seconds = demo::kSpeedTable[speed_] / 10'000.0;
    FadeState& state = fades_[channel];
    for (std::size_t row = 0; row < rows; ++row) {
      Cell& here = cell(channel, row);
      if (here.sample != 0) {
        const int volume =
            here.effect == kSetVolume ? here.parameter : module_.samples[here.sample - 1u].volume;
        state = {fade_of(here.sample), static_cast<double>(volume), 0.0, volume, pitched(here.sample)};
      } else if (here.effect == kSetVolume) {
        state = {state.fade, static_cast<double>(here.parameter), 0.0, here.parameter, state.pitched};
      } else {
        state.seconds += row_seconds;
        if (state.written == 0 || here.effect != 0 || here.parameter != 0) continue;
        auto volume =
            static_cast<int>(std::lround(state.level * std::pow(10.0, -state.fade * state.seconds / 20)));
        if (state.pitched && (row + 1 == rows || cut_at(channel, row + 1)))
          volume = std::max(1, static_cast<int>(std::lround(volume * kLetGo)));
        if (volume == state.written) continue;
        here.effect = kSetVolume;
        here.parameter = static_cast<std::uint8_t>(volume);
        state.written = volume;
      }
    }
  }

  void end_part() {
    std::size_t rows = 0;
    for (std::size_t c = 0; c < kChannels; ++c) {
      if (!part_->used[c]) continue;
      if (rows != 0 && part_->length[c] != rows) {
        fail("part \"" + part_->name + "\": its channels have different lengths");
      }
      rows = part_->length[c];
    }
    if (rows == 0) fail("part \"" + part_->name + "\" is empty");
    for (const auto& glide : gliding_) {
      if (glide) fail("part \"" + part_->name + "\": a glide leads into no note");
    }
    if (part_->speed) {
      place_effect(0, kSetSpeed, *part_->speed, "speed");
      // The tempo is for trackers only: in the first of the part's first rows
      // that has room for it.
      for (std::size_t row = 0; row < std::min<std::size_t>(rows, 4); ++row) {
        if (try_place_effect(row, kSetSpeed, tracker_tempo(*part_->speed))) break;
      }
    }
    // The break goes to the drums first: the pitched notes' last row may
    // want its cell for letting the note go.
    if (rows < kRows) place_effect(rows - 1, kPatternBreak, 0, "pattern break", true);
    for (std::size_t c = 0; c < kChannels; ++c) fade_channel(c, rows);
    part_index_[part_->name] = part_->index;
    part_.reset();
  }

  std::string_view source_name_;
  std::size_t line_ = 0;
  Module module_;
  std::map<std::string, TuneInstrument> instruments_;
  std::map<std::string, std::size_t> part_index_;
  std::optional<PartState> part_;
  std::array<std::optional<std::string>, kChannels> current_{};
  std::vector<PendingNote> pending_;
  std::array<FadeState, kChannels> fades_{};
  std::array<std::optional<Glide>, kChannels> gliding_{};
  std::vector<Glide> glides_;
  bool tied_note_ = false;  // whether the note just made goes on from the one before
  bool slur_next_ = false;  // whether the note being made is slurred
  bool drum_note_ = false;  // whether the note just made is a drum's
  // The pitched sample that sounds on each channel at the end of what is
  // made so far; 0 for none.
  std::array<std::uint8_t, kChannels> sounding_{};
  std::uint8_t speed_ = demo::kDefaultSpeed;
};

}  // namespace

Module compile_tune(std::string_view text, std::string_view source_name) {
  Compiler compiler(source_name);
  std::size_t number = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const auto end = std::min(text.find('\n', at), text.size());
    compiler.line(++number, text.substr(at, end - at));
    at = end + 1;
  }
  return compiler.finish();
}

}  // namespace content::tune
