/*
 * Streams the solid as text in one pass over its vertices and one over its faces, with a face's
 * colour and size read at the face's own index.
 */
#include "letters/obj_writer.h"

namespace content {

void write_obj(const LogoSolid& solid, std::ostream& out) {
  out << "# kypsnow logo: " << solid.vertices.size() << " vertices, " << solid.faces.size() << " faces\n";
  for (const demo::Vec3& v : solid.vertices) out << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
  for (std::size_t f = 0; f < solid.faces.size(); ++f) {
    out << "usemtl colour" << int{solid.fixed_colours[f]} << "\nf";
    for (std::size_t i = 0; i < solid.face_sizes[f]; ++i) out << ' ' << solid.faces[f][i] + 1;
    out << '\n';
  }
}

}  // namespace content
