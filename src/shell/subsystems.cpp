#include "shell/subsystems.h"

#include "assets/picture.h"
#include "sb/sound_output.h"

namespace kyp {

void Subsystems::load_picture() { kyp::load_picture(program_.picture, program_.platform, program_.memory); }
void Subsystems::text_init() { kyp::text_init(program_.text); }
std::uint16_t Subsystems::music_start() {
  return kyp::music_start(program_.sound, program_.music, program_.settings, program_.platform,
                          program_.memory);
}
void Subsystems::mix_if_due() {
  kyp::mix_if_due(program_.music, program_.sound, program_.platform, program_.memory);
}
void Subsystems::render_logo() { kyp::render_logo(program_.logo); }
void Subsystems::copy_logo_rows() { kyp::copy_logo_rows(program_.logo); }
void Subsystems::snow_update() { kyp::snow_update(program_.snow); }
void Subsystems::text_tick() { kyp::text_tick(program_.text); }
void Subsystems::snow_spawn() { kyp::snow_spawn(program_.snow); }
void Subsystems::music_stop() { kyp::music_stop(program_.sound, program_.platform); }
void Subsystems::music_await_end() { kyp::music_await_end(program_.sound, program_.platform); }

}  // namespace kyp
