/*
 * Starts a program with its standard error on a pipe and follows it without blocking. take_lines()
 * drains the pipe, while exit_status() polls the process and collects its status. That can be done
 * only once, so status_ keeps the result, and later calls use it instead of asking the system
 * again.
 */
#include "recording/render_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace hosts {

namespace {

// The nice value of a process that should run only in the time others leave.
constexpr int kLowestPriority = 19;
constexpr int kSignalExitBase = 128;

// A program ended by SIGINT, signal 2, gives 130, as a shell would report it.
int decoded(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalExitBase + WTERMSIG(status);
  return -1;
}

}  // namespace

std::unique_ptr<RenderProcess> RenderProcess::start(const std::filesystem::path& program,
                                                    const std::vector<std::string>& args,
                                                    std::string& error) {
  int pipe_fds[2];
  // Close-on-exec keeps both pipe ends out of started programs; the copy made on standard error
  // below does not carry the flag and stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = std::string("no pipe: ") + std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  // It starts with the signals' default actions and none blocked, whatever
  // this process has set for its own threads.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags the signal set and the mask above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, which must be complete before this loop and
  // stay unchanged until the spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A bare name is looked up on PATH; one with a folder, such as ./tool, is used as it stands.
  // Both calls return the error number instead of setting errno.
  const int failure = program.has_parent_path()
                          ? posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                          : posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this copy of the write end stayed open, reading could never meet the end of the output.
  close(pipe_fds[1]);
  if (failure != 0) {
    close(pipe_fds[0]);
    error = "cannot start " + program.string() + ": " + std::strerror(failure);
    return nullptr;
  }
  // Threads it makes later (a video's encoders) inherit the value.
  setpriority(PRIO_PROCESS, static_cast<id_t>(pid), kLowestPriority);
  // take_lines() reads until nothing is left, and on a blocking pipe that last read would wait for
  // the program.
  fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  return std::unique_ptr<RenderProcess>(new RenderProcess(pid, pipe_fds[0]));
}

RenderProcess::~RenderProcess() {
  if (!exit_status()) {
    interrupt();
    // This wait does block, until the program has acted on the interrupt, so that no zombie
    // process is left behind.
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(stderr_fd_);
}

std::vector<std::string> RenderProcess::take_lines() {
  char block[1024];
  for (;;) {
    const ssize_t count = read(stderr_fd_, block, sizeof block);
    if (count > 0) {
      partial_line_.append(block, static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    break;  // nothing more now, or the end
  }
  std::vector<std::string> lines;
  // An unfinished line stays for the next call: "ab\ncd" gives "ab" and keeps "cd".
  for (std::size_t end = partial_line_.find('\n'); end != std::string::npos; end = partial_line_.find('\n')) {
    lines.push_back(partial_line_.substr(0, end));
    partial_line_.erase(0, end + 1);
  }
  return lines;
}

std::optional<int> RenderProcess::exit_status() {
  if (status_) return status_;
  int status = 0;
  // While the program still runs waitpid() returns 0, and status_ stays empty.
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = decoded(status);
  return status_;
}

void RenderProcess::interrupt() const {
  // Once the status is collected, the system may give the process number to another process, which
  // the signal would then hit.
  if (!status_) kill(pid_, SIGINT);
}

}  // namespace hosts
