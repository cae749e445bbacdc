#pragma once

#include <ostream>

#include "format/logo_solid.h"

namespace content {

// Writes `solid` as Wavefront OBJ in the form of kypsnow-logo --obj: a
// comment with the counts, the vertices in order as "v x y z", then the faces
// in order, each as "usemtl colourN" (N its fixed colour) and an "f" line of
// 1-based vertex numbers in the face's corner order.
void write_obj(const LogoSolid& solid, std::ostream& out);

}  // namespace content
