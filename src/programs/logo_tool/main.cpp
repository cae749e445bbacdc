// kypsnow-logo: checks the built-in logo model against the rules that the
// renderer's culling and shading rely on, and writes it as a Wavefront OBJ
// file for a 3D viewer.
//
//   kypsnow-logo              check; exit 0 when every rule holds, 1 naming the first broken
//   kypsnow-logo --obj FILE   check, and write the model to FILE

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "logo/logo_model.h"
#include "logo/model_check.h"
#include "output/output_target.h"
#include "output/pending_file.h"

namespace {

constexpr int kExitBroken = 1;
constexpr int kExitUsage = 2;

// The vertices in model order as "v x y z", then the faces in model order as
// "f" lines of 1-based vertex numbers in the model's corner order, each after
// "usemtl colourN" with N its fixed colour.
bool write_obj(const demo::LogoModel& model, const std::string& path, std::string& error) {
  std::ostringstream out;
  out << "# kypsnow logo: " << model.vertices.size() << " vertices, " << model.faces.size() << " faces\n";
  for (const demo::Vec3& v : model.vertices) out << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
  for (std::size_t f = 0; f < model.faces.size(); ++f) {
    out << "usemtl colour" << int{model.fixed_colours[f]} << "\nf";
    for (std::size_t i = 0; i < model.face_sizes[f]; ++i) out << ' ' << model.faces[f][i] + 1;
    out << '\n';
  }
  const std::string text = out.str();
  return files::write_whole_file(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 error);
}

void usage(std::FILE* to) {
  std::fputs(
      "usage: kypsnow-logo [--obj FILE]\n"
      "Checks the logo model; with --obj also writes it to FILE as Wavefront OBJ.\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  std::string obj_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    if (arg == "--obj" && i + 1 < argc && argv[i + 1][0] != '\0') {
      obj_path = argv[++i];
      continue;
    }
    std::fprintf(stderr, "kypsnow-logo: unknown or incomplete option '%s'\n", argv[i]);
    usage(stderr);
    return kExitUsage;
  }
  const demo::LogoModel& model = demo::logo_model();
  if (!obj_path.empty()) {
    const files::OutputCheck check = files::check_outputs({{"--obj", obj_path}});
    std::string error = check.error;
    if (check.exit_code != 0 || !write_obj(model, obj_path, error)) {
      std::fprintf(stderr, "kypsnow-logo: %s\n", error.c_str());
      return check.exit_code != 0 ? check.exit_code : kExitBroken;
    }
  }
  if (const auto problem = demo::check_logo_model(model, demo::logo_letters())) {
    std::fprintf(stderr, "kypsnow-logo: %s\n", problem->c_str());
    return kExitBroken;
  }
  std::printf("kypsnow-logo: the model keeps every rule (%zu vertices, %zu faces)\n", model.vertices.size(),
              model.faces.size());
  return 0;
}
