#include "record/record_options.h"

#include <string>
#include <string_view>
#include <system_error>

#include "capture/video_recorder.h"
#include "options/number_option.h"
#include "options/option_reader.h"
#include "services/dos_files.h"

namespace programs::record {

namespace {

// Retraces and counts of them, from 1 to what 64 bits hold.
std::optional<std::uint64_t> parse_count(std::string_view option, std::string_view text, std::string& error) {
  return programs::parse_whole_number(option, text, 1, UINT64_MAX, error);
}

std::optional<std::vector<std::uint64_t>> parse_list(std::string_view text, std::string& error) {
  std::vector<std::uint64_t> values;
  for (;;) {
    const auto comma = text.find(',');
    const auto value = parse_count("--png-at", text.substr(0, comma), error);
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) return values;
    text.remove_prefix(comma + 1);
  }
}

std::string after_last(const char* what, std::uint64_t retrace, std::uint64_t last) {
  return std::string(what) + " " + std::to_string(retrace) + " lies after the last retrace, " +
         std::to_string(last);
}

bool check_range(const Options& options, std::string& error) {
  const bool range_given = options.from != 1 || options.to;
  if (range_given && !options.records_range()) {
    error = "--from and --to choose the retraces of --video or --gif; neither was given";
    return false;
  }
  if (options.to && options.from > *options.to) {
    error = "--from " + std::to_string(options.from) + " lies after --to " + std::to_string(*options.to);
    return false;
  }
  if (options.from > options.frame_limit) {
    error = after_last("--from", options.from, options.frame_limit);
    return false;
  }
  if (options.to && *options.to > options.frame_limit) {
    error = after_last("--to", *options.to, options.frame_limit);
    return false;
  }
  for (const std::uint64_t retrace : options.png_at) {
    if (retrace > options.frame_limit) {
      error = after_last("--png-at", retrace, options.frame_limit);
      return false;
    }
  }
  return true;
}

// What a script says of its run, where the command line has not said it.
void adopt_settings(Options& options, const hosts::KeyScript& script) {
  if (script.card && !options.card_given) options.card = *script.card;
  if (script.frames && !options.frame_limit_given) {
    options.frame_limit = *script.frames;
    options.frame_limit_given = true;
  }
}

}  // namespace

namespace {

constexpr programs::OptionSpec kOptions[] = {
    {"keys", '\0', true}, {"keys-file", '\0', true}, {"frames", '\0', true}, {"png-at", '\0', true},
    {"out", '\0', true},  {"dump", '\0', true},      {"data", '\0', true},   {"wav", '\0', true},
    {"card", '\0', true}, {"video", '\0', true},     {"gif", '\0', true},    {"from", '\0', true},
    {"to", '\0', true},   {"progress", '\0', false}, {"help", 'h', false},   {"version", '\0', false},
};

bool names_file(const programs::CommandItem& item) {
  return item.is("out") || item.is("dump") || item.is("data") || item.is("wav") || item.is("video") ||
         item.is("gif");
}

// Takes one option into `options`; false with a one-line reason.
bool take_option(Options& options, const programs::CommandItem& item, std::string& error) {
  const std::string& value = item.value;
  const std::string option = item.spelled();
  if (names_file(item) && value.empty()) {
    error = option + " needs a file name, not ''";
    return false;
  }
  if (item.is("help")) {
    options.help = true;
  } else if (item.is("version")) {
    options.version = true;
  } else if (item.is("progress")) {
    options.progress_lines = true;
  } else if (item.is("keys")) {
    auto script = hosts::parse_key_script(value, error);
    if (!script) return false;
    options.keys = std::move(*script);
  } else if (item.is("keys-file")) {
    options.keys_file = value;
  } else if (item.is("frames")) {
    const auto count = parse_count(option, value, error);
    if (!count) return false;
    options.frame_limit = *count;
    options.frame_limit_given = true;
  } else if (item.is("png-at")) {
    auto list = parse_list(value, error);
    if (!list) {
      error += " (retrace numbers separated by commas)";
      return false;
    }
    options.png_at = std::move(*list);
  } else if (item.is("out")) {
    options.out_dir = value;
  } else if (item.is("dump")) {
    options.dump_file = value;
  } else if (item.is("wav")) {
    options.wav_file = value;
  } else if (item.is("card")) {
    const auto card = hosts::card_from_name(value);
    if (!card) {
      error = "--card needs present, absent, zeros or slow, not '" + value + "'";
      return false;
    }
    options.card = *card;
    options.card_given = true;
  } else if (item.is("video")) {
    if (!hosts::is_video_file_name(value)) {
      error = "--video needs a file name ending in .mp4, .mov or .mkv, not '" + value + "'";
      return false;
    }
    options.video_file = value;
  } else if (item.is("gif")) {
    if (std::filesystem::path(value).extension() != ".gif") {
      error = "--gif needs a file name ending in .gif, not '" + value + "'";
      return false;
    }
    options.gif_file = value;
  } else if (item.is("from") || item.is("to")) {
    const auto retrace = parse_count(option, value, error);
    if (!retrace) return false;
    (item.is("from") ? options.from : options.to.emplace()) = *retrace;
  } else {
    // A folder stands for the kypsnow.dat in it.
    std::error_code ignored;
    options.data_file = std::filesystem::is_directory(value, ignored)
                            ? std::filesystem::path(value) / machine::DosFiles::kDataFileName
                            : std::filesystem::path(value);
  }
  return true;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options options;
  if (!programs::read_options_only(args, kOptions, options, take_option, error,
                                   ": kypsnow-record takes options only"))
    return std::nullopt;
  if (!options.keys_file.empty() && !options.keys.keys.empty()) {
    error = "--keys and --keys-file both give keys: use one of them";
    return std::nullopt;
  }
  adopt_settings(options, options.keys);
  if (!check_range(options, error)) return std::nullopt;
  return options;
}

bool use_key_file(Options& options, hosts::KeyScript script, std::string& error) {
  adopt_settings(options, script);
  options.keys = std::move(script);
  if (check_range(options, error)) return true;
  error += ", which the key file " + options.keys_file.string() + " sets";
  return false;
}

const char* usage() {
  static const std::string text = std::string(R"(Usage: kypsnow-record [options]
Runs the kypsnow demo without window or speaker on a virtual clock, and prints
what the program printed on its console.

  --keys "KEYS"     keys to type, separated by blanks: a printable character
                    or one of space enter esc tab backspace f1..f12 up down
                    left right, or any key code as 0xSSCC (scan code, then
                    character).
                    A plain key is typed when the program next asks for a
                    key; KEY@N is typed at the start of retrace N.
                    Example: --keys "y 7 2 n space@700"
  --keys-file FILE  the keys from a file, - for standard input: the same
                    keys on any number of lines, lines that begin with "# "
                    are comments, and card=KIND and frames=N say which card
                    and retrace limit the run had where --card and --frames
                    do not (kypsnow --save-keys writes such a file)
  --frames N        stop after retrace N if the program has not ended
                    (default 42052, ten minutes)
  --png-at N,M,...  write the display at these retraces as PNG files
                    (320x200 in the 256-colour mode, 720x400 in text mode),
                    each with its retrace as the PNG text "Retrace"
  --out DIR         folder for the PNG files, named frame-NNNNNN.png (default .);
                    made when missing
  --dump FILE       write the display at every retrace: per record a 16-byte
                    header ("KSND", retrace u32, mode u8, cursor column u8,
                    cursor row u8, 0, screen byte count u32, little endian),
                    the screen bytes (4000 or 64000), then the 768 DAC bytes
  --data FILE       use FILE as kypsnow.dat: a card made with kypsnow-card,
                    say; a folder stands for its kypsnow.dat (default: as
                    below)
  --wav FILE        write the samples the sound card played as a WAV file,
                    8-bit unsigned mono at the card's rate (10,000 Hz); when
                    nothing was played (sound answered no) the file holds no
                    samples
  --card KIND       what answers at the sound card's ports: present (default),
                    slow (answers late and is busy after each byte), absent
                    (nothing: every port reads FFh) or zeros (every port
                    reads 0); absent and zeros make the music fail to start
  --video FILE      write the run as a video, FILE ending in .mp4, .mov or
                    .mkv: one frame per retrace (125875/1796 = 70.086 a
                    second), 1280x960 as the window shows the display, H.264;
                    with the card's sound as AAC when it played
  --gif FILE        write the run as an animated GIF in the display's own
                    pixels and colours, 50 frames a second, looping
  --from N          the first retrace of --video and --gif (default 1)
  --to M            their last retrace (default: the end of the run)
  --progress        write how far the run has come on stderr once a second,
                    as a whole line, even when stderr is no terminal
  --help            show this text
  --version         show the version

Retraces count from 1, at 70.086 a second; each image is taken at the start
of its retrace. When the program waits for a key and the script has none
left, the run stops, unless --frames was given or a --png-at or --to retrace
is still to come: then it goes on until that retrace. Every output file
appears only when complete, and all of them only when the run succeeds (an
older file of its name stays until then, and after a failed run); a
FIFO or /dev/stdout as an output gets the finished file written into it, and
the console's text then goes to stderr. Outputs are checked before the run:
a folder, a device or a missing folder is refused, and so are two outputs
naming one file or an output naming an input (the data file or a name it
is looked for by, the key file). On a terminal, a line on
stderr shows how far a run has come.

Exit status: the program's exit code when it exits; 0 when stopped by
--frames; 3 when stopped waiting for a key that the script does not have;
1 when an output file cannot be written or a --png-at retrace was never
reached; 2 for a bad option or outputs that clash; 128 plus the signal's
number when SIGINT, SIGTERM, SIGHUP or SIGPIPE stopped the run (no file is
written; a signal the program was started ignoring, as under nohup, stays
ignored).
)") + "\n" + machine::data_file_search_text() +
                                  ".\n";
  return text.c_str();
}

}  // namespace programs::record
