#include "snow/snow.h"

namespace kyp {

// The snowfall is not built yet: no snow falls.
void snow_update(SnowState& /*snow*/) {}
void snow_spawn(SnowState& /*snow*/) {}

}  // namespace kyp
