#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>

namespace hosts {

struct WindowSessionOptions {
  // When the process started, for the pacing figures.
  std::chrono::steady_clock::time_point process_start;
  // Print how the run kept pace when it ends.
  bool print_stats = false;
  // Where to write the key log when the program ends; empty: nowhere.
  std::filesystem::path save_keys;
  // The data file to play (a card's, say); empty: kypsnow.dat, looked for
  // in the usual folders.
  std::filesystem::path data_file;
  // A descriptor that turns readable when the stop signal arrives, so that
  // the window's wait ends then too (-1: none; the wait then looks for the
  // signal every WindowWakeup::kFallbackLookMs).
  int stop_signal_fd = -1;
};

// Runs the demo on a thread of its own, with a window as its monitor and
// keyboard, until the program exits, the window is closed or a signal number
// arrives in `stop_signal`; returns the process's exit code: the program's,
// 0 for a closed window, 128 plus the signal's number for a signal.
int run_window_session(const std::atomic<int>& stop_signal, const WindowSessionOptions& options);

}  // namespace hosts
