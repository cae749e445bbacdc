#include "shell/subsystems.h"

#include "assets/picture.h"
#include "sb/sound_output.h"
#include "services/platform.h"
#include "shell/take_card.h"

namespace demo {

namespace {

// The mode 13h Screen at A0000h.
std::span<std::uint8_t, kSnowPixels> screen_pixels(machine::Platform& platform) {
  return platform.memory().span(machine::memory_map::kGraphicsMemory, kSnowPixels).first<kSnowPixels>();
}

SnowPicture snow_picture(Program& program) {
  const auto logo_frame = program.memory.logo_frame.bytes(program.platform.memory()).first<kSnowPixels>();
  return {screen_pixels(program.platform), logo_frame};
}

}  // namespace

void Subsystems::load_picture() { demo::load_picture(program_.picture, program_.platform, program_.memory); }
void Subsystems::text_init() { demo::text_init(program_.text, program_.platform, program_.memory); }
void Subsystems::load_card() {
  demo::load_card(program_.card, program_.picture.block_bytes_read, program_.platform, program_.memory);
  take_card(program_);
}
std::uint16_t Subsystems::music_start() {
  // The user answered where their card is, and the machine's card is there.
  program_.platform.place_sound_card(program_.settings.port, program_.settings.irq);
  return demo::music_start(program_.sound, program_.music, program_.settings, program_.platform,
                           program_.memory);
}
void Subsystems::mix_if_due() {
  demo::mix_if_due(program_.music, program_.sound, program_.platform, program_.memory);
}
void Subsystems::render_logo() {
  demo::render_logo(program_.logo, logo_memory(program_.platform.memory(), program_.memory));
}
void Subsystems::copy_logo_rows() {
  demo::copy_logo_rows(program_.logo, logo_memory(program_.platform.memory(), program_.memory));
}
void Subsystems::snow_update() { demo::snow_update(program_.snow, snow_picture(program_)); }
void Subsystems::text_tick() { demo::text_tick(program_.text, program_.platform, program_.memory); }
void Subsystems::snow_spawn() { demo::snow_spawn(program_.snow, screen_pixels(program_.platform)); }
void Subsystems::music_stop() { demo::music_stop(program_.sound, program_.platform); }
void Subsystems::music_await_end() { demo::music_await_end(program_.sound, program_.platform); }

}  // namespace demo
