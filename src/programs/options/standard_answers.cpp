/*
 * Gives the replies that programs share and the exit code that goes with each. Help and version
 * both pass through answer(), which reports success only once stdout has been written, flushed and
 * closed; refusals and the notice of a stop signal go to stderr.
 */
#include "options/standard_answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "options/exit_codes.h"
#include "output/stop_signal.h"

#ifndef KYPSNOW_VERSION
#define KYPSNOW_VERSION "unknown"
#endif

namespace programs {

namespace {

// Writes the text and closes stdout, so that a write that failed late (on
// the flush, or in the kernel's buffers) is still seen.
int answer(std::string_view program, std::string_view text) {
  int failure = 0;
  // Cleared so that an older error is not reported as the reason; EIO stands in when a call fails
  // without setting errno.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failure = errno != 0 ? errno : EIO;
  if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && failure == 0)
    failure = errno != 0 ? errno : EIO;
  // stdout is closed from here on, so the caller can print nothing more there. An earlier failure
  // keeps its own reason.
  if (std::fclose(stdout) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  if (failure == 0) return kExitOk;
  // A string_view need not end in NUL, hence the explicit length.
  std::fprintf(stderr, "%.*s: cannot write on standard output: %s\n", static_cast<int>(program.size()),
               program.data(), std::strerror(failure));
  return kExitFailed;
}

}  // namespace

int show_help(std::string_view program, std::string_view text) { return answer(program, text); }

std::string version_text(std::string_view program) {
  return std::string(program) + " (kypsnow) " KYPSNOW_VERSION
                                "\nCopyright 2026 the kypsnow developers\nLicense: MIT\n";
}

int show_version(std::string_view program) { return answer(program, version_text(program)); }

int refuse_usage(std::string_view program, std::string_view reason) {
  const std::string name(program);
  std::fprintf(stderr, "%s: %.*s\nTry '%s --help'.\n", name.c_str(), static_cast<int>(reason.size()),
               reason.data(), name.c_str());
  return kExitUsage;
}

int stopped_by_signal(std::string_view program) {
  const int number = files::stop_signal().load();
  if (number == 0) return 0;
  std::fprintf(stderr, "%.*s: stopped by a signal: no file that was not yet whole is written\n",
               static_cast<int>(program.size()), program.data());
  // SIGINT, number 2, gives 130.
  return kExitSignalBase + number;
}

}  // namespace programs
