#include "card_tool/card_video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "shared/record_program.h"

extern char** environ;

namespace programs::card {

bool record_card_video(const std::filesystem::path& data_file, const std::filesystem::path& video,
                       std::string& error) {
  const VideoPlan plan = video_plan();
  const std::string program = hosts::record_program().string();
  std::vector<std::string> args = {program,       "--data",   data_file.string(),          "--keys",
                                   plan.keys,     "--frames", std::to_string(plan.frames), "--video",
                                   video.string()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = "cannot run " + program + " for the video: " + std::strerror(spawned);
    return false;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost " + program + ": " + std::strerror(errno);
      return false;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = program +
          (WIFEXITED(status) ? " ended with exit code " + std::to_string(WEXITSTATUS(status))
                             : " was stopped by signal " + std::to_string(WTERMSIG(status))) +
          ": no video";
  return false;
}

}  // namespace programs::card
