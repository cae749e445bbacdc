#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hosts {

// A program run in the background at the lowest priority, so that it takes
// only the time the window and the demo leave over: its standard input and
// output go nowhere, its standard error comes back here line by line. It
// is ended when the object goes, if it has not ended by then.
class RenderProcess {
 public:
  // Starts `program` (a path, or a name to look for on PATH) with `args`;
  // nothing, with the reason in `error`, when it cannot be started.
  static std::unique_ptr<RenderProcess> start(const std::filesystem::path& program,
                                              const std::vector<std::string>& args, std::string& error);
  RenderProcess(const RenderProcess&) = delete;
  RenderProcess& operator=(const RenderProcess&) = delete;
  ~RenderProcess();

  // The whole lines it has written to standard error since the last call;
  // never waits.
  [[nodiscard]] std::vector<std::string> take_lines();
  // Its exit status (128 plus the signal's number when a signal ended it)
  // once it has ended; never waits.
  [[nodiscard]] std::optional<int> exit_status();
  // Asks it to end, as Ctrl+C would.
  void interrupt() const;

 private:
  RenderProcess(pid_t pid, int stderr_fd) : pid_(pid), stderr_fd_(stderr_fd) {}

  pid_t pid_;
  int stderr_fd_;
  std::string partial_line_;
  std::optional<int> status_;
};

}  // namespace hosts
