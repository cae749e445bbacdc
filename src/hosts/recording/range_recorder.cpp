/*
 * Turns two hotkey presses into a range of retraces and a background process that makes its video.
 * begin() fixes both file names and end() writes the key script, starts the process and puts it in
 * renders_. From then on look_after_renders(), called repeatedly, relays its output and drops it
 * once its exit status is known. Whether start_ holds a value decides if a press begins or ends a
 * range.
 */
#include "recording/range_recorder.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "output/pending_file.h"
#include "recording/key_script_file.h"

namespace hosts {

namespace {

// Must itself begin with kRecordPrefix: pass_on() tests for this longer one but cuts off only the
// shorter.
constexpr std::string_view kProgressPrefix = "kypsnow-record: retrace ";
constexpr std::string_view kRecordPrefix = "kypsnow-record: ";
// How often the wait at the end looks at the renders.
constexpr auto kWaitStep = std::chrono::milliseconds(50);

// kypsnow-YYYYMMDD-HHMMSS, with -2, -3, ... when a video or key script of
// that name is there already.
std::filesystem::path free_stem(const std::filesystem::path& folder, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "kypsnow-%Y%m%d-%H%M%S", &local);
  // When exists() fails it returns false, so a name that cannot be checked counts as free and the
  // loop ends instead of throwing.
  std::error_code ignored;
  for (int n = 1;; ++n) {
    const std::string stem = n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n);
    if (!std::filesystem::exists(folder / (stem + ".mp4"), ignored) &&
        !std::filesystem::exists(folder / (stem + ".keys"), ignored)) {
      return folder / stem;
    }
  }
}

// The line is for people to read, in messages and in the key script's comment. The process gets
// its words separately, so the quoting here never reaches it.
std::string joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += word.find_first_of(" '\"\\$") == std::string::npos ? word : "'" + word + "'";
  }
  return line;
}

}  // namespace

RangeRecorder::RangeRecorder(Setup setup, Say say) : setup_(std::move(setup)), say_(std::move(say)) {}

void RangeRecorder::press(std::uint64_t retrace, const std::function<std::vector<ScriptKey>()>& keys,
                          std::time_t now) {
  if (start_) {
    end(retrace, keys());
  } else {
    begin(retrace, now);
  }
}

void RangeRecorder::program_ended(std::uint64_t last_retrace, const std::vector<ScriptKey>& keys) {
  // Keeps the range from ending before it starts: begun at retrace 500 with a last retrace of 499,
  // it becomes 500 to 500.
  if (start_) end(std::max(last_retrace, *start_), keys);
}

void RangeRecorder::begin(std::uint64_t retrace, std::time_t now) {
  const std::filesystem::path stem = free_stem(setup_.folder, now);
  // A folder that cannot take the files is found out now, not at the end.
  files::PendingFile probe;
  std::string error;
  if (!probe.create(stem.string() + ".keys", error)) {
    say_("cannot record a video: " + error);
    return;
  }
  // Only the attempt mattered; end() writes the real key script under the same name.
  probe.discard();
  // Set only after the probe succeeded, so after a failure marking() stays false and the next
  // press tries to begin again.
  start_ = retrace;
  video_ = stem.string() + ".mp4";
  script_ = stem.string() + ".keys";
  say_("recording from retrace " + std::to_string(retrace) + "; Ctrl+F6 again ends the range, and " +
       video_.string() + " is made from it");
}

void RangeRecorder::end(std::uint64_t retrace, const std::vector<ScriptKey>& keys) {
  Render render{nullptr, video_, script_, *start_, retrace};
  // Cleared before anything below can fail, so the next press begins a new range whichever way
  // this one ends. The start lives on in render.from.
  start_.reset();
  KeyScript script;
  for (const ScriptKey& key : keys) {
    // Keys from before the range stay in, because the replay has to pass through the session's
    // earlier part to reach the range. For a range of 300 to 500, keys at 40 and 500 are kept; one
    // at 501, or one without a retrace, is left out.
    if (key.at_retrace && *key.at_retrace <= retrace) script.keys.push_back(key);
  }
  script.card = setup_.card;
  script.frames = retrace;
  const std::string command = joined(record_arguments(render));
  const std::string comment =
      "The keys of a kypsnow run in a window up to retrace " + std::to_string(retrace) +
      ", each at the retrace that took it.\nThe video beside it was made with\n  " + command;
  std::string error;
  if (!write_key_script(render.script, script, comment, error)) {
    say_("no video of retraces " + std::to_string(render.from) + " to " + std::to_string(retrace) + ": " +
         error);
    return;
  }
  std::vector<std::string> args = record_arguments(render);
  // The program's name leads the list for the readable command, but RenderProcess::start() puts it
  // in front itself and would pass it twice.
  args.erase(args.begin());
  render.process = RenderProcess::start(setup_.record_program, args, error);
  if (!render.process) {
    say_("no video: " + error + "; the keys are in " + render.script.string() + ", and " + command +
         " makes the video");
    return;
  }
  say_("making " + render.video.string() + " of retraces " + std::to_string(render.from) + " to " +
       std::to_string(retrace) + " in the background, from the key script " +
       render.script.filename().string());
  renders_.push_back(std::move(render));
}

std::vector<std::string> RangeRecorder::record_arguments(const Render& render) const {
  std::vector<std::string> args = {
      setup_.record_program.string(), "--keys-file", render.script.string(),      "--video",
      render.video.string(),          "--from",      std::to_string(render.from), "--to",
      std::to_string(render.to)};
  if (setup_.data_file) {
    args.emplace_back("--data");
    args.push_back(setup_.data_file->string());
  }
  args.emplace_back("--progress");
  return args;
}

void RangeRecorder::look_after_renders() {
  for (auto render = renders_.begin(); render != renders_.end();) {
    pass_on(*render);
    // Asked between two readings of the output: lines written after the first reading but before
    // the exit would otherwise be lost when erase() destroys the process object.
    const auto status = render->process->exit_status();
    if (!status) {
      ++render;
      continue;
    }
    pass_on(*render);  // what it wrote before it ended
    report_end(*render, *status);
    render = renders_.erase(render);
  }
}

void RangeRecorder::pass_on(Render& render) {
  const std::string name = render.video.filename().string();
  for (std::string line : render.process->take_lines()) {
    if (line.starts_with(kProgressPrefix)) {
      // "kypsnow-record: retrace 120" is passed on as "making NAME: retrace 120", with the word
      // "retrace" kept.
      say_("making " + name + ": " + line.substr(kRecordPrefix.size()));
      continue;
    }
    if (line.starts_with(kRecordPrefix)) line.erase(0, kRecordPrefix.size());
    say_(name + ": " + line);
  }
}

void RangeRecorder::report_end(Render& render, int status) {
  if (status == 0) {
    say_("video saved as " + render.video.string() + " (retraces " + std::to_string(render.from) + " to " +
         std::to_string(render.to) + "), its key script as " + render.script.filename().string());
  } else {
    say_("the video " + render.video.string() + " could not be made: kypsnow-record ended with " +
         std::to_string(status) + "; the keys are in " + render.script.string());
  }
}

void RangeRecorder::wait_for_renders(const std::atomic<int>& stop_signal) {
  if (renders_.empty()) return;
  say_("waiting for the video to be made; Ctrl+C gives it up");
  bool interrupted = false;
  while (!renders_.empty()) {
    // The signal is passed on once, and the loop then goes on until each render has really exited,
    // so that its last lines and its end are still reported.
    if (stop_signal.load() != 0 && !interrupted) {
      for (const Render& render : renders_) render.process->interrupt();
      interrupted = true;
    }
    look_after_renders();
    std::this_thread::sleep_for(kWaitStep);
  }
}

}  // namespace hosts
