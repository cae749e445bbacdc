// kypsnow-datafile: builds kypsnow.dat from the sources in data/ and from
// code, or inspects any kypsnow.dat.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/build_error.h"
#include "datafile/data_file.h"
#include "datafile/inspect.h"
#include "datafile/numbers.h"
#include "datafile/picture/picture_png.h"

#ifndef KYPSNOW_VERSION
#define KYPSNOW_VERSION "unknown"
#endif
// The data/ folder of the source tree the program was built from; none for
// an installed program, whose build folder is gone.
#ifndef KYPSNOW_DEFAULT_SOURCES
#define KYPSNOW_DEFAULT_SOURCES ""
#endif

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadUsage = 2;

constexpr const char* kUsage =
    "Usage: kypsnow-datafile [--data DIR] --out FILE\n"
    "  or:  kypsnow-datafile --inspect FILE [--picture-png PNG [--picture-step N]]\n"
    "Builds the demo's data file, kypsnow.dat, from the sources in a folder, or\n"
    "shows what any data file holds and what is wrong with it.\n"
    "\n"
    "  --out FILE          build the data file into FILE\n"
    "  --data DIR          the sources: the tune, the font (default: the data\n"
    "                      folder of the source tree, for a program not installed)\n"
    "  --inspect FILE      show what each block of FILE holds, then the problems\n"
    "                      found; exit status 1 when there are any\n"
    "  --picture-png PNG   with --inspect: also write the closing picture as the\n"
    "                      demo shows it\n"
    "  --picture-step N    after N steps of its colour cycling (0 to 9999, default 0)\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when done; 1 when the build failed, a file cannot be read or\n"
    "written, or the inspected file has problems; 2 for a bad option.\n";

int build(const std::string& data_dir, const std::string& out) {
  try {
    kypdat::write_file(out, kypdat::assemble_data_file(kypdat::build_blocks(data_dir)));
  } catch (const kypdat::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  return 0;
}

// Where and how the inspector writes the closing picture; no path: not at all.
struct PictureOutput {
  std::string path;
  std::string step = "0";
};

int inspect(const std::string& path, const PictureOutput& picture) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = kypdat::read_file(path);
  } catch (const kypdat::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  if (!picture.path.empty()) {
    std::string error;
    if (!kypdat::write_picture_png(bytes, std::stoi(picture.step), picture.path, error)) {
      std::fprintf(stderr, "kypsnow-datafile: %s\n", error.c_str());
      return kExitFailed;
    }
  }
  const kypdat::Inspection inspection = kypdat::inspect_data_file(bytes);
  std::printf("%s: %s\n", path.c_str(), inspection.report.c_str());
  if (inspection.problems.empty()) {
    std::printf("no problems found\n");
    return 0;
  }
  std::printf("%s:\n", kypdat::count_of(inspection.problems.size(), "problem", "problems").c_str());
  for (const std::string& problem : inspection.problems) std::printf("- %s\n", problem.c_str());
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string data_dir = KYPSNOW_DEFAULT_SOURCES;
  std::string out;
  std::string inspected;
  PictureOutput picture;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args[i] == "--version") {
      std::puts("kypsnow-datafile " KYPSNOW_VERSION);
      return 0;
    }
    const bool known = args[i] == "--data" || args[i] == "--out" || args[i] == "--inspect" ||
                       args[i] == "--picture-png" || args[i] == "--picture-step";
    if (!has_value || !known) {
      std::fprintf(stderr, "kypsnow-datafile: unknown or incomplete option \"%s\"\n%s",
                   std::string(args[i]).c_str(), kUsage);
      return kExitBadUsage;
    }
    std::string& value = args[i] == "--data"           ? data_dir
                         : args[i] == "--out"          ? out
                         : args[i] == "--picture-png"  ? picture.path
                         : args[i] == "--picture-step" ? picture.step
                                                       : inspected;
    value = args[++i];
  }
  if (picture.step.empty() || picture.step.find_first_not_of("0123456789") != std::string::npos ||
      picture.step.size() > 4) {
    std::fprintf(stderr, "kypsnow-datafile: --picture-step takes a number of steps, 0 to 9999\n%s", kUsage);
    return kExitBadUsage;
  }
  if (!picture.path.empty() && inspected.empty()) {
    std::fprintf(stderr, "kypsnow-datafile: --picture-png goes with --inspect\n%s", kUsage);
    return kExitBadUsage;
  }
  if (!out.empty() && data_dir.empty()) {
    std::fprintf(stderr,
                 "kypsnow-datafile: --out needs --data DIR, the folder of the sources (data/ in kypsnow's "
                 "source tree)\n%s",
                 kUsage);
    return kExitBadUsage;
  }
  if (out.empty() == inspected.empty()) {
    std::fprintf(stderr, "kypsnow-datafile: give either --out or --inspect\n%s", kUsage);
    return kExitBadUsage;
  }
  return out.empty() ? inspect(inspected, picture) : build(data_dir, out);
}
