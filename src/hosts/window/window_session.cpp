#include "window/window_session.h"

#include <SDL_events.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "devices/vga_timing.h"
#include "recording/key_script_file.h"
#include "recording/range_recorder.h"
#include "recording/screenshot.h"
#include "services/dos_files.h"
#include "services/dos_prompt.h"
#include "shared/demo_machine.h"
#include "shared/record_program.h"
#include "sound/sound_output.h"
#include "window/sdl_keys.h"
#include "window/sdl_window.h"
#include "window/window_host.h"
#include "window/window_wakeup.h"

namespace hosts {

namespace {

using Clock = std::chrono::steady_clock;

// How often the event loop looks after the videos being made while no
// event comes; with none it waits for an event, a frame or a signal alone.
constexpr int kRenderLookMs = 25;
constexpr int kSignalExitBase = 128;
constexpr int kExitFailure = 1;
// How long the ending waits for the audio device to close. SDL closes it in
// about 20 ms, but with PulseAudio in the first two seconds of a stream its
// audio thread can wait up to two seconds for the server's next request.
constexpr std::chrono::milliseconds kAudioCloseBudget{30};

constexpr const char* kKeyLogComment =
    "The keys of a kypsnow run in a window, each at the retrace that took it.\n"
    "kypsnow-record --keys-file THIS-FILE replays the run; add --video run.mp4 for a video.";
constexpr const char* kTitle = "kypsnow";
constexpr const char* kRecordingTitle = "kypsnow \u25CF REC";
constexpr const char* kHeldTitle = "kypsnow (ended: a key or a click closes the window)";
// The held picture is drawn again each time the cursor's blinking may
// have changed: every 8 retraces, half its phase of 16.
constexpr std::uint64_t kBlinkStep = 8;

// Runs the emulated PC on this thread, the window's, until the program
// exits or the window stops it (the window then decides the exit code); the
// program's exit code, or kExitFailure when the machine failed.
int run_demo(WindowHost& host, machine::SoundCardSetup sound_card, const machine::FileLookup& lookup) {
  try {
    DemoMachine machine(host, lookup, sound_card);
    const int exit_code = machine.run();
    machine::show_prompt_after_program(machine.pc().vga);
    host.show_final_picture(machine.pc());
    if (const auto report = machine.data_file_report(exit_code))
      std::fprintf(stderr, "kypsnow: %s\n", report->c_str());
    return exit_code;
  } catch (const machine::RunStopped&) {
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kypsnow: %s\n", failure.what());
    return kExitFailure;
  }
}

enum class Ending { demo_ended, window_closed, signalled };

class EventLoop {
 public:
  EventLoop(SdlWindow& window, WindowHost& host, WindowWakeup& waker, RangeRecorder& recorder,
            SoundOutput* audio)
      : window_(window), host_(host), waker_(waker), recorder_(recorder), audio_(audio) {}

  // The machine's wait (see WindowHost::set_waiter): the window's events
  // until `until`, or until one of them, or a signal, ends the run, which
  // then stops the machine.
  void wait(const std::atomic<int>& stop_signal, Clock::time_point until) {
    if (ending_) return;
    if (std::exchange(sound_unused_, false) && audio_ != nullptr) audio_->close_device();
    // The sound device's requests that came while the machine ran or slept,
    // answered with what the card has played up to now.
    if (audio_ != nullptr) audio_->serve();
    recorder_.look_after_renders();
    if (recorder_.rendering())
      until = std::min(until, Clock::now() + std::chrono::milliseconds(kRenderLookMs));
    SDL_Event event;
    if (waker_.next_event_until(event, until)) {
      do {
        if (const auto ending = handle(event)) return end(*ending);
        // Between events too: under a burst of keys (each screenshot takes
        // tens of milliseconds) the queue may not empty for seconds.
        if (const auto ending = ending_between_events(stop_signal)) return end(*ending);
      } while (waker_.received_event(event));
    }
    if (stop_signal.load() != 0) end(Ending::signalled);
  }

  // At a retrace the window shows, on the machine's (this) thread.
  void show_frame() {
    if (host_.take_frame_if_newer(frame_.retrace, frame_) && window_.show(frame_) && !first_picture_)
      first_picture_ = Clock::now();
  }
  // The card will stay silent: its device is closed at the machine's next wait.
  void sound_unused() { sound_unused_ = true; }

  // How the run ended, when the window or a signal ended it.
  [[nodiscard]] std::optional<Ending> ending() const { return ending_; }

  // A range being recorded ends with the program, or with the window.
  void end_recording(std::uint64_t last_retrace) {
    recorder_.program_ended(last_retrace, host_.key_log());
    show_title();
  }

  // After the program has ended: its last screen, as DOS leaves it under
  // its prompt, stays until a key, a click or the window's close; the
  // display goes on refreshing, so the cursor blinks.
  Ending hold_last_picture(const std::atomic<int>& stop_signal) {
    const Clock::time_point held_since = Clock::now();
    held_ = true;
    show_title();
    for (;;) {
      if (stop_signal.load() != 0) return Ending::signalled;
      recorder_.look_after_renders();
      SDL_Event event;
      if (waker_.next_event(event, hold_wait_ms(Clock::now() - held_since))) {
        do {
          if (ends_hold(event)) return Ending::demo_ended;
          static_cast<void>(handle(event));  // the last picture, redraws, fullscreen
          if (stop_signal.load() != 0) return Ending::signalled;
        } while (waker_.received_event(event));
      }
      refresh_held_picture(Clock::now() - held_since);
    }
  }

  [[nodiscard]] std::optional<Clock::time_point> first_picture_time() const { return first_picture_; }

 private:
  // A signal, or a close waiting further down the queue.
  static std::optional<Ending> ending_between_events(const std::atomic<int>& stop_signal) {
    if (stop_signal.load() != 0) return Ending::signalled;
    if (SDL_HasEvent(SDL_QUIT) == SDL_TRUE) return Ending::window_closed;
    return std::nullopt;
  }

  void end(Ending ending) {
    ending_ = ending;
    host_.request_quit();
  }

  // A key held since before the end repeats; only a new press counts, of a
  // key that the PC has: not a modifier alone (the first half of Ctrl+F5),
  // nor one of the keys the window keeps for itself.
  static bool ends_hold(const SDL_Event& event) {
    if (event.type == SDL_QUIT || event.type == SDL_MOUSEBUTTONDOWN) return true;
    return event.type == SDL_KEYDOWN && event.key.repeat == 0 && sdl_keys::pc_key_for(event.key.keysym);
  }

  [[nodiscard]] int render_look_ms() const {
    return recorder_.rendering() ? kRenderLookMs : WindowWakeup::kNoTimeout;
  }

  // How long the held picture's wait may last: until the cursor's blinking
  // moves on, after `held`.
  [[nodiscard]] int hold_wait_ms(Clock::duration held) const {
    if (frame_.retrace == 0) return render_look_ms();  // nothing to blink yet
    const std::uint64_t from = held_from_.value_or(frame_.retrace);
    const std::uint64_t next_step = (frame_.retrace / kBlinkStep + 1) * kBlinkStep;
    const machine::EmuTime due = machine::vga_timing::retrace_start(next_step - from);
    const machine::EmuTime now = std::chrono::duration_cast<std::chrono::nanoseconds>(held).count();
    const int blink_ms =
        static_cast<int>(std::max<machine::EmuTime>(0, due - now) / machine::kMillisecond + 1);
    const int look_ms = render_look_ms();
    return look_ms == WindowWakeup::kNoTimeout ? blink_ms : std::min(blink_ms, look_ms);
  }

  // The held picture at the retrace that the display has reached by now,
  // once that moves the cursor's blinking on.
  void refresh_held_picture(Clock::duration held) {
    if (frame_.retrace == 0) return;
    if (!held_from_) held_from_ = frame_.retrace;
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(held).count();
    const std::uint64_t retrace = *held_from_ + machine::vga_timing::frame_at(nanoseconds);
    if (retrace / kBlinkStep == frame_.retrace / kBlinkStep) return;
    frame_.retrace = retrace;
    static_cast<void>(window_.show(frame_));
  }

  std::optional<Ending> handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        return Ending::window_closed;
      case SDL_WINDOWEVENT:
        handle_window_event(event.window.event);
        break;
      case SDL_KEYDOWN:
        handle_key(event.key);
        break;
      case SDL_RENDER_TARGETS_RESET:
        window_.redraw();
        break;
      case SDL_RENDER_DEVICE_RESET:
        window_.recreate_textures();
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  void handle_window_event(Uint8 what) {
    // Moved to another display, or made fullscreen in another mode.
    if (what == SDL_WINDOWEVENT_DISPLAY_CHANGED || what == SDL_WINDOWEVENT_SIZE_CHANGED) {
      host_.set_display_refresh(window_.display_refresh_hz());
    }
    // A size beyond what the window can hold is taken back; the next size
    // change redraws.
    if (what == SDL_WINDOWEVENT_SIZE_CHANGED && !window_.keep_size_in_bounds()) return;
    if (what == SDL_WINDOWEVENT_EXPOSED || what == SDL_WINDOWEVENT_SIZE_CHANGED) window_.redraw();
  }

  void handle_key(const SDL_KeyboardEvent& key) {
    if (sdl_keys::toggles_fullscreen(key.keysym)) {
      if (key.repeat == 0) window_.toggle_fullscreen();
      return;
    }
    if (sdl_keys::takes_screenshot(key.keysym)) {
      if (key.repeat == 0) take_screenshot();
      return;
    }
    if (sdl_keys::records_video(key.keysym)) {
      if (key.repeat == 0) press_record();
      return;
    }
    if (const auto code = sdl_keys::pc_key_for(key.keysym)) host_.push_key(*code);
  }

  // Of the picture the window shows now; a few tens of milliseconds on the
  // window's thread, once per key press.
  void take_screenshot() const {
    if (frame_.retrace == 0) {
      std::fputs("kypsnow: no picture to save yet\n", stderr);
      return;
    }
    std::string note;
    const bool saved = save_screenshot(frame_, pictures_folder(), std::time(nullptr), note);
    std::fprintf(stderr, "kypsnow: %s%s\n", saved ? "" : "no screenshot: ", note.c_str());
  }

  // The recording hotkey, at the retrace that the window shows.
  void press_record() {
    if (frame_.retrace == 0 || held_) {
      std::fputs(held_ ? "kypsnow: the program has ended: nothing more to record\n"
                       : "kypsnow: no picture to record yet\n",
                 stderr);
      return;
    }
    recorder_.press(
        frame_.retrace, [this] { return host_.key_log(); }, std::time(nullptr));
    show_title();
  }

  // While a range is being recorded, the title carries a mark: never the
  // picture, which the video is to show as it is.
  void show_title() {
    window_.set_title(held_ ? kHeldTitle : recorder_.marking() ? kRecordingTitle : kTitle);
  }

  SdlWindow& window_;
  WindowHost& host_;
  WindowWakeup& waker_;
  RangeRecorder& recorder_;
  SoundOutput* audio_;
  bool held_ = false;
  DisplayFrame frame_;
  std::optional<Clock::time_point> first_picture_;
  std::optional<std::uint64_t> held_from_;
  std::optional<Ending> ending_;
  bool sound_unused_ = false;
};

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void print_stats(const WindowHost::Stats& stats, const WindowSessionOptions& options,
                 std::optional<Clock::time_point> first_picture) {
  const double first_shown = first_picture ? milliseconds(*first_picture - options.process_start) : -1.0;
  const double first_retrace = milliseconds(stats.first_retrace_time - options.process_start);
  const double span = milliseconds(stats.graphics_span) / 1000.0;
  const double passes_per_second = span > 0 ? static_cast<double>(stats.graphics_polls - 1) / span : 0.0;
  std::fprintf(stderr,
               "kypsnow: stats: first retrace %.1f ms and first picture shown %.1f ms after start; "
               "%llu retraces, %llu of them more than a refresh late; in mode 13h %llu passes (key polls) "
               "in %.3f s, %.3f a second\n",
               first_retrace, first_shown, static_cast<unsigned long long>(stats.retraces),
               static_cast<unsigned long long>(stats.late_retraces),
               static_cast<unsigned long long>(stats.graphics_polls), span, passes_per_second);
}

// With the time of the card's first sample on the steady clock, against
// which a recording of the speaker can be matched.
void print_audio_stats(const SoundOutput& audio, const WindowHost& host) {
  const SoundStats stats = audio.stats();
  std::fprintf(
      stderr,
      "kypsnow: stats: audio %d Hz; %llu requests; waiting %.1f ms on average (%.1f to %.1f), device buffer "
      "%.1f ms; %llu underruns, %llu resets, %llu short answers, %.1f ms dropped while the device settled; "
      "rate correction %+.5f to %+.5f, at the end %+.5f; %llu changes of the stream's rate\n",
      audio.device_rate(), static_cast<unsigned long long>(stats.requests), stats.mean_waiting_ms,
      stats.min_waiting_ms, stats.max_waiting_ms, stats.device_buffer_ms,
      static_cast<unsigned long long>(stats.underruns), static_cast<unsigned long long>(stats.resets),
      static_cast<unsigned long long>(stats.short_answers), stats.dropped_settling_ms, -stats.max_correction,
      -stats.min_correction, -stats.last_correction, static_cast<unsigned long long>(stats.rate_changes));
  if (stats.first_sample >= 0) {
    const auto ns = [&host](machine::EmuTime t) {
      const auto at = host.host_time_of(t).time_since_epoch();
      return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(at).count());
    };
    std::fprintf(stderr,
                 "kypsnow: stats: the card's first sample at %lld ns on the steady clock, the end of its "
                 "last at %lld ns, %llu samples\n",
                 ns(stats.first_sample), ns(stats.last_sample_end),
                 static_cast<unsigned long long>(stats.samples));
  }
}

// The host's audio output as the card's output; without one there is no card.
std::unique_ptr<SoundOutput> open_audio() {
  std::string error;
  auto audio = open_sound_output(error);
  if (!audio)
    std::fprintf(stderr, "kypsnow: no audio output (%s): the Sound Blaster is absent\n", error.c_str());
  return audio;
}

// Closes the audio device, or, when that takes longer than the budget, ends
// the process at once with its exit code: the device's server or driver
// lets go of a departed program's stream by itself, and an ending that waits
// seconds for the sound is not an ending.
void close_audio_or_exit(std::unique_ptr<SoundOutput>& audio, int exit_code) {
  std::promise<void> closed;
  std::future<void> done = closed.get_future();
  std::thread closer([&audio, &closed] {
    audio.reset();
    closed.set_value();
  });
  if (done.wait_for(kAudioCloseBudget) == std::future_status::timeout) {
    std::fflush(nullptr);
    std::_Exit(exit_code);
  }
  closer.join();
}

RangeRecorder::Setup recording_setup(machine::SoundCardKind card, const machine::FileLookup& lookup) {
  return {pictures_folder(), record_program(), machine::find_data_file(lookup), card};
}

// Where a key log that could not be written is kept instead: the temporary
// folder, most likely another file system than a full or broken one.
std::filesystem::path key_log_refuge() {
  const char* folder = std::getenv("TMPDIR");
  const std::filesystem::path base = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
  return base / ("kypsnow-keys-" + std::to_string(getpid()) + ".keys");
}

// The session's keys as a script that replays it. A window closed before
// the program ended also says where, so that the replay stops there too; a
// program told to stop by a signal writes no file, as none of the programs
// does. False when the log could not be written where asked: it is then
// kept elsewhere if it can be, and stderr says where.
bool save_key_log(const std::filesystem::path& path, const WindowHost& host, machine::SoundCardKind card,
                  Ending ending) {
  if (ending == Ending::signalled) {
    std::fputs("kypsnow: --save-keys: no key log written: the program was stopped by a signal\n", stderr);
    return true;
  }
  KeyScript script;
  script.keys = host.key_log();
  script.card = card;
  if (ending == Ending::window_closed) script.frames = host.stats().retraces;
  std::string error;
  if (write_key_script(path, script, kKeyLogComment, error)) return true;
  std::fprintf(stderr, "kypsnow: --save-keys: %s\n", error.c_str());
  const std::filesystem::path refuge = key_log_refuge();
  std::string refuge_error;
  if (write_key_script(refuge, script, kKeyLogComment, refuge_error)) {
    std::fprintf(stderr, "kypsnow: --save-keys: the key log is kept in %s instead\n", refuge.c_str());
  } else {
    std::fprintf(stderr, "kypsnow: --save-keys: the key log is lost: %s\n", refuge_error.c_str());
  }
  return false;
}

int exit_code_of(Ending ending, int demo_exit_code, int stop_signal) {
  switch (ending) {
    case Ending::demo_ended:
      return demo_exit_code;
    case Ending::window_closed:
      return 0;
    case Ending::signalled:
      return kSignalExitBase + stop_signal;
  }
  return 0;
}

}  // namespace

int run_window_session(const std::atomic<int>& stop_signal, const WindowSessionOptions& options) {
  // The window first: it sets SDL's hints, which SDL's audio thread reads
  // unlocked as it starts.
  std::string error;
  auto window = SdlWindow::open(error);
  if (!window) {
    std::fprintf(stderr, "kypsnow: cannot open a window: %s\n", error.c_str());
    return kExitFailure;
  }
  WindowWakeup waker(options.stop_signal_fd);
  WindowHost host;
  std::unique_ptr<SoundOutput> audio = open_audio();
  const machine::SoundCardSetup sound_card =
      audio ? machine::SoundCardSetup{machine::SoundCardKind::present, audio.get()}
            : machine::SoundCardSetup{machine::SoundCardKind::absent, nullptr};
  if (audio) audio->set_emulated_clock([&host] { return host.emulated_clock(); });
  machine::FileLookup lookup = machine::default_file_lookup();
  lookup.data_file_override = options.data_file;
  RangeRecorder recorder(recording_setup(sound_card.kind, lookup), [](const std::string& line) {
    std::fprintf(stderr, "kypsnow: %s\n", line.c_str());
  });
  waker.wait_on_display(window->x_connection_fd(), [&window] { return window->xlib_holds_events(); });
  host.set_display_refresh(window->display_refresh_hz());
  EventLoop loop(*window, host, waker, recorder, audio.get());
  // The machine runs on this thread and waits in the window's wait: one
  // wake-up for each picture shown, which it draws at once.
  host.set_frame_ready([&loop] { loop.show_frame(); });
  host.set_sound_unused([&loop] { loop.sound_unused(); });
  host.set_waiter([&loop, &stop_signal](Clock::time_point until) { loop.wait(stop_signal, until); });
  const int demo_exit_code = run_demo(host, sound_card, lookup);
  Ending ending = loop.ending().value_or(Ending::demo_ended);
  const bool program_ended = ending == Ending::demo_ended;
  if (ending != Ending::signalled) loop.end_recording(host.stats().retraces);
  if (program_ended) ending = loop.hold_last_picture(stop_signal);
  if (recorder.rendering()) {
    window.reset();
    if (audio) audio->stop();
    recorder.wait_for_renders(stop_signal);
  }

  if (options.print_stats) {
    print_stats(host.stats(), options, loop.first_picture_time());
    if (audio) {
      audio->stop();
      print_audio_stats(*audio, host);
    }
  }
  if (stop_signal.load() != 0) ending = Ending::signalled;  // while a video was being made
  int exit_code = exit_code_of(ending, demo_exit_code, stop_signal.load());
  // A key log asked for and not written is a failed run, whatever the demo's end.
  if (!options.save_keys.empty() && !save_key_log(options.save_keys, host, sound_card.kind, ending) &&
      exit_code == 0)
    exit_code = kExitFailure;
  if (audio) close_audio_or_exit(audio, exit_code);
  return exit_code;
}

}  // namespace hosts
