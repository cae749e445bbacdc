#include "sound/sound_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "sound/pulse_sound.h"
#include "sound/sdl_sound.h"

namespace hosts {

namespace {

// While the devices are looked for, the sound libraries below SDL (ALSA
// above all) write their own complaints to stderr, many lines of them on a
// machine without sound; the caller says in one line what became of it, so
// they are kept from the terminal.
class StderrSilenced {
 public:
  StderrSilenced() : saved_(dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StderrSilenced() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrSilenced(const StderrSilenced&) = delete;
  StderrSilenced& operator=(const StderrSilenced&) = delete;

 private:
  int saved_;
};

// Whether SDL would pick its PulseAudio output: SDL_AUDIODRIVER unset or
// naming it.
bool pulse_allowed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || std::strcmp(driver, "pulseaudio") == 0 || std::strcmp(driver, "pulse") == 0;
}

}  // namespace

std::unique_ptr<SoundOutput> open_sound_output(std::string& error) {
  const StderrSilenced quiet;
  if (pulse_allowed()) {
    // Without a server SDL's device is tried; its reason is the one told.
    std::string ignored;
    if (auto pulse = PulseSound::open(ignored)) return pulse;
  }
  return SdlSound::open(error);
}

}  // namespace hosts
