#include "shell/closing.h"

namespace kyp {

// The closing picture, the credits and their replies are not built yet: the
// program simply exits.
void run_closing(Program& program, DemoParts& /*parts*/, ClosingEntry /*entry*/) {
  program.platform.exit_program(0);
}

}  // namespace kyp
