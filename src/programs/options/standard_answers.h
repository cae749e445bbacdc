#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace programs {

// The answers every program gives alike.

// Writes --help's text on stdout: kExitOk, or kExitFailed after saying on
// stderr that stdout could not be written (a full disk, /dev/full).
[[nodiscard]] int show_help(std::string_view program, std::string_view text);

// Writes --version's answer on stdout: the program and kypsnow's version,
// then the copyright and the licence, with the exit code as show_help's.
[[nodiscard]] int show_version(std::string_view program);

// The text of --version.
[[nodiscard]] std::string version_text(std::string_view program);

// Says what is wrong with the command line on stderr, in two lines
// ("PROGRAM: REASON", then "Try 'PROGRAM --help'."), and gives kExitUsage.
[[nodiscard]] int refuse_usage(std::string_view program, std::string_view reason);

// What every program answers before its own work, for a command line read
// into `request` (nothing when it could not be, `error` saying why): the
// refusal, --help's `help` text or --version, as an exit code; nothing when
// the program is to go on.
template <typename Request>
[[nodiscard]] std::optional<int> standard_answer(const std::optional<Request>& request,
                                                 std::string_view program, std::string_view help,
                                                 const std::string& error) {
  if (!request) return refuse_usage(program, error);
  if (request->help) return show_help(program, help);
  if (request->version) return show_version(program);
  return std::nullopt;
}

// Once a stop signal has come (files::stop_signal()): says so on stderr,
// with that nothing unfinished was written, and gives 128 plus its number;
// 0 while none has come.
[[nodiscard]] int stopped_by_signal(std::string_view program);

}  // namespace programs
