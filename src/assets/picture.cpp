#include "assets/picture.h"

namespace kyp {

// The picture decoder is not built yet: nothing is loaded.
void load_picture() {}

}  // namespace kyp
