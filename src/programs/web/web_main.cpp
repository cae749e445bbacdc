// kypsnow in a web page: the functions that the page's script calls. The
// page starts the run, hands in key events, takes the newest picture at
// each of its refreshes and reads the pacing figures; see web/page.js.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "page/web_host.h"
#include "page/web_keys.h"
#include "page/web_picture.h"
#include "page/web_sound.h"
#include "services/dos_prompt.h"
#include "shared/demo_machine.h"
#include "shared/key_script.h"

namespace {

constexpr int kExitFailure = 1;
// The page writes the data file here before it starts a run.
constexpr const char* kDataFolder = "/";

// Gives control back to the browser until the first of the page's refreshes
// at which `ms` milliseconds have passed: the page wakes the machine at the
// start of that refresh, before it takes the picture and the sound, so that
// the machine wakes once a displayed frame and not at every wait of its own
// (see web/page.js). While the tab is hidden there are no refreshes, and the
// machine sleeps through.
// clang-format off
EM_JS(void, kypsnow_sleep_to_refresh, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.kypsnowSleeping(wakeUp, performance.now() + ms); });
});
// clang-format on

class PageClock final : public hosts::BrowserClock {
 public:
  [[nodiscard]] double now_ms() const override { return emscripten_get_now(); }
  void sleep_ms(unsigned ms) override { kypsnow_sleep_to_refresh(static_cast<double>(ms)); }
};

// What the page reads of the picture, five 32-bit words.
struct PictureInfo {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t retrace;
  std::uint32_t changed;  // 1 when the pixels differ from the last picture taken
  std::uint32_t pixels;   // address of width * height RGBA pixels
};

// What the page reads of the sound taken, three 32-bit words.
struct SoundInfo {
  std::uint32_t count;
  std::uint32_t rate;
  std::uint32_t samples;  // address of `count` 8-bit unsigned samples
};

// One run at a time. It is kept after the program has ended, so that the
// page can still take its last picture and read its figures, until the next
// run replaces it.
struct Run {
  PageClock clock;
  hosts::WebHost host{clock};
  hosts::WebSound sound;
  machine::SoundCardKind card = machine::SoundCardKind::absent;
};

std::unique_ptr<Run> current_run;
bool running = false;
hosts::WebPicture picture;
std::uint64_t picture_retrace = 0;
PictureInfo picture_info{};
std::array<std::uint8_t, hosts::WebSound::kCapacity> sound_taken{};
SoundInfo sound_info{};
std::string key_script_text;
constexpr const char* kKeyScriptComment =
    "The keys of a kypsnow run in a web page, each at the retrace that took it.\n"
    "kypsnow-record --keys-file THIS-FILE replays the run; add --video run.mp4 for a video.";

// A key event's `key` and `code`, each NUL-terminated in its half.
constexpr std::size_t kKeyTextHalf = 32;
std::array<char, 2 * kKeyTextHalf> key_text{};

std::string_view key_text_half(std::size_t half) {
  const char* start = key_text.data() + half * kKeyTextHalf;
  std::size_t length = 0;
  while (length < kKeyTextHalf && start[length] != '\0') ++length;
  return {start, length};
}

}  // namespace

extern "C" {

// Runs the demo from the DOS prompt to its exit; returns the exit code.
// Without `with_sound` (no sound device, or the browser blocked it) the
// machine has no sound card, as a PC without one.
EMSCRIPTEN_KEEPALIVE int kypsnow_run(int with_sound) {
  current_run = std::make_unique<Run>();
  Run* run = current_run.get();
  running = true;
  picture = hosts::WebPicture{};
  picture_retrace = 0;
  int status = kExitFailure;
  try {
    machine::FileLookup lookup;
    lookup.folders.emplace_back(kDataFolder);
    machine::SoundCardSetup card;
    if (with_sound != 0) card = {machine::SoundCardKind::present, &run->sound};
    run->card = card.kind;
    auto machine = std::make_unique<hosts::DemoMachine>(run->host, lookup, card);
    status = machine->run();
    // The page keeps showing what DOS shows then: the last reply under the
    // prompt.
    machine::show_prompt_after_program(machine->pc().vga);
    run->host.program_ended(machine->pc());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kypsnow: %s\n", failure.what());
  }
  running = false;
  return status;
}

EMSCRIPTEN_KEEPALIVE char* kypsnow_key_text() { return key_text.data(); }

// A key went down, as written into kypsnow_key_text with its modifier bits;
// returns what the page is to do with the event: 0 leave it to the browser,
// 1 it went to the demo, 2 switch the full screen.
EMSCRIPTEN_KEEPALIVE int kypsnow_key_down(int modifiers) {
  const auto result = hosts::web_keys::for_key_event(key_text_half(0), key_text_half(1),
                                                     static_cast<std::uint8_t>(modifiers));
  if (result.action == hosts::web_keys::Action::demo && running) current_run->host.push_key(result.code);
  return static_cast<int>(result.action);
}

// The newest picture, or 0 when there is none newer than the last one taken.
EMSCRIPTEN_KEEPALIVE const PictureInfo* kypsnow_picture() {
  if (current_run == nullptr) return nullptr;
  const hosts::DisplayFrame* frame = current_run->host.frame_if_newer(picture_retrace);
  if (frame == nullptr) return nullptr;
  picture_retrace = frame->retrace;
  const bool changed = picture.update(*frame);
  picture_info = {static_cast<std::uint32_t>(picture.width()), static_cast<std::uint32_t>(picture.height()),
                  static_cast<std::uint32_t>(frame->retrace), changed ? 1U : 0U,
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(picture.rgba()))};
  return &picture_info;
}

// What the program waits for, as the page's buttons offer it (see
// PagePrompt): a NUL-terminated text.
EMSCRIPTEN_KEEPALIVE const char* kypsnow_prompt() {
  if (current_run == nullptr || !running) return "";
  return current_run->host.prompt().text();
}

// The tab was hidden (1) or shown again (0): the run's clock stops and goes
// on from where it stood.
EMSCRIPTEN_KEEPALIVE void kypsnow_pause(int paused) {
  if (current_run != nullptr) current_run->host.set_paused(paused != 0);
}

// The samples the card played since the last call, or 0 when there are none.
EMSCRIPTEN_KEEPALIVE const SoundInfo* kypsnow_sound_take() {
  if (current_run == nullptr) return nullptr;
  const std::size_t count = current_run->sound.take(sound_taken);
  if (count == 0) return nullptr;
  sound_info = {static_cast<std::uint32_t>(count), current_run->sound.rate(),
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(sound_taken.data()))};
  return &sound_info;
}

// The run's pacing figures: 0 retraces, 1 passes of the frame loop (key
// polls in mode 13h), 2 the milliseconds between the first and the last
// pass, 3 keys taken, 16 + i the retrace at which key i was taken.
EMSCRIPTEN_KEEPALIVE double kypsnow_stat(int which) {
  if (current_run == nullptr) return -1;
  const hosts::WebHost::Stats& stats = current_run->host.stats();
  const std::vector<hosts::ScriptKey>& keys = current_run->host.key_log();
  switch (which) {
    case 0:
      return static_cast<double>(stats.retraces);
    case 1:
      return static_cast<double>(stats.graphics_polls);
    case 2:
      return stats.graphics_span_ms;
    case 3:
      return static_cast<double>(keys.size());
    default:
      break;
  }
  const auto key = static_cast<std::size_t>(which - 16);
  if (which >= 16 && key < keys.size()) return static_cast<double>(*keys[key].at_retrace);
  return -1;
}

// The run's keys as a key script for kypsnow-record --keys-file, NUL-ended,
// or 0 before the first run. A run still going also says at which retrace
// it stands, so that the replay stops there.
EMSCRIPTEN_KEEPALIVE const char* kypsnow_key_script() {
  if (current_run == nullptr) return nullptr;
  hosts::KeyScript script;
  script.keys = current_run->host.key_log();
  script.card = current_run->card;
  if (running) script.frames = current_run->host.stats().retraces;
  key_script_text = hosts::format_key_script(script, kKeyScriptComment);
  return key_script_text.c_str();
}

}  // extern "C"
