// kypsnow-logo: checks the built-in logo model against the rules that the
// renderer's culling and shading rely on, and writes it as a Wavefront OBJ
// file for a 3D viewer.
//
//   kypsnow-logo              check; exit 0 when every rule holds, 1 naming the first broken
//   kypsnow-logo --obj FILE   check, and write the model to FILE

#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "logo/logo_model.h"
#include "logo/model_check.h"
#include "options/exit_codes.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/pending_file.h"
#include "output/stop_signal.h"

namespace {

constexpr const char* kProgram = "kypsnow-logo";

constexpr programs::OptionSpec kOptions[] = {
    {"obj", '\0', true},
    {"help", 'h', false},
    {"version", '\0', false},
};

// The vertices in model order as "v x y z", then the faces in model order as
// "f" lines of 1-based vertex numbers in the model's corner order, each after
// "usemtl colourN" with N its fixed colour.
bool write_obj(const demo::LogoModel& model, const std::string& path, std::string& error) {
  std::ostringstream out;
  out << "# kypsnow logo: " << model.vertex_count << " vertices, " << model.face_count << " faces\n";
  for (std::size_t i = 0; i < model.vertex_count; ++i) {
    const demo::Vec3& v = model.vertices[i];
    out << "v " << v.x << ' ' << v.y << ' ' << v.z << '\n';
  }
  for (std::size_t f = 0; f < model.face_count; ++f) {
    out << "usemtl colour" << int{model.fixed_colours[f]} << "\nf";
    for (std::size_t i = 0; i < model.face_sizes[f]; ++i) out << ' ' << model.faces[f][i] + 1;
    out << '\n';
  }
  const std::string text = out.str();
  return files::write_whole_file(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 error);
}

constexpr const char* kUsage =
    "usage: kypsnow-logo [--obj FILE]\n"
    "Checks the logo model; with --obj also writes it to FILE as Wavefront OBJ.\n"
    "\n"
    "  --obj FILE   write the model to FILE\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 when every rule holds; 1 when one is broken (it is named) or\n"
    "FILE cannot be written; 2 for a bad option or a stray operand.\n";

struct Request {
  std::string obj_path;
  bool help = false;
  bool version = false;
};

std::optional<Request> read_command_line(const std::vector<std::string>& args, std::string& error) {
  Request request;
  programs::OptionReader reader(args, kOptions);
  while (const auto item = reader.next()) {
    if (item->is_operand()) {
      error = "unexpected operand '" + item->value + "'";
      return std::nullopt;
    }
    if (item->is("help")) {
      request.help = true;
    } else if (item->is("version")) {
      request.version = true;
    } else if (item->value.empty()) {
      error = "--obj needs a file name, not ''";
      return std::nullopt;
    } else {
      request.obj_path = item->value;
    }
  }
  error = reader.error();
  if (!error.empty()) return std::nullopt;
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto request = read_command_line(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(request, kProgram, kUsage, error)) return *answer;
  const demo::LogoModel& model = demo::logo_model();
  if (!request->obj_path.empty()) {
    files::install_stop_handlers();
    const files::OutputCheck check = files::check_outputs({{"--obj", request->obj_path}});
    error = check.error;
    if (check.exit_code != 0 || !write_obj(model, request->obj_path, error)) {
      if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
      std::fprintf(stderr, "kypsnow-logo: %s\n", error.c_str());
      return check.exit_code != 0 ? check.exit_code : programs::kExitFailed;
    }
  }
  if (const auto problem = demo::check_logo_model(model, demo::logo_letters())) {
    std::fprintf(stderr, "kypsnow-logo: %s\n", problem->c_str());
    return programs::kExitFailed;
  }
  std::printf("kypsnow-logo: the model keeps every rule (%d vertices, %d faces)\n", int{model.vertex_count},
              int{model.face_count});
  return programs::kExitOk;
}
