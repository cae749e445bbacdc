// kypsnow-datafile: builds kypsnow.dat from the sources in data/ and from
// code, or inspects any kypsnow.dat.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/data_file.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "format/numbers.h"
#include "inspect/inspect.h"
#include "options/number_option.h"
#include "output/output_target.h"
#include "picture/picture_png.h"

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

constexpr std::uint64_t kMostPictureSteps = 9999;

int build(const std::string& data_dir, const std::string& out) {
  const files::OutputCheck check = files::check_outputs({{"--out", out}});
  if (check.exit_code != 0) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", check.error.c_str());
    return check.exit_code;
  }
  try {
    content::write_file(out, content::assemble_data_file(content::build_blocks(data_dir)));
  } catch (const content::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  return 0;
}

// Where and how the inspector writes the closing picture; no path: not at all.
struct PictureOutput {
  std::string path;
  bool wanted = false;
  std::string step = "0";
};

int inspect(const std::string& path, const PictureOutput& picture, int step) {
  if (picture.wanted) {
    const files::OutputCheck check =
        files::check_outputs({{"--picture-png", picture.path}}, {{"the same file as --inspect", path}});
    if (check.exit_code != 0) {
      std::fprintf(stderr, "kypsnow-datafile: %s\n", check.error.c_str());
      return check.exit_code;
    }
  }
  std::vector<std::uint8_t> bytes;
  std::uint64_t size = 0;
  try {
    // One byte more than a data file can hold tells a longer file.
    bytes = content::read_file(path, content::kDataFileMostBytes + 1);
    size = content::file_size(path);
  } catch (const content::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  if (bytes.size() > content::kDataFileMostBytes) bytes.resize(content::kDataFileMostBytes);
  if (picture.wanted) {
    std::string error;
    if (!content::write_picture_png(bytes, step, picture.path, error)) {
      std::fprintf(stderr, "kypsnow-datafile: %s\n", error.c_str());
      return kExitFailed;
    }
  }
  content::Inspection inspection = content::inspect_data_file(bytes);
  if (size > content::kDataFileMostBytes) {
    inspection.problems.push_back(
        "the file is " + content::with_commas(size) + " bytes long, more than the " +
        content::with_commas(content::kDataFileMostBytes) + " a data file can hold: only those were read");
  }
  std::printf("%s: %s\n", path.c_str(), inspection.report.c_str());
  if (inspection.problems.empty()) {
    std::printf("no problems found\n");
    return 0;
  }
  std::printf("%s:\n", content::count_of(inspection.problems.size(), "problem", "problems").c_str());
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
    if (args[i + 1].empty() && args[i] != "--picture-step") {
      std::fprintf(stderr, "kypsnow-datafile: %s needs a file or folder name, not ''\n%s",
                   std::string(args[i]).c_str(), kUsage);
      return kExitBadUsage;
    }
    if (args[i] == "--picture-png") picture.wanted = true;
    std::string& value = args[i] == "--data"           ? data_dir
                         : args[i] == "--out"          ? out
                         : args[i] == "--picture-png"  ? picture.path
                         : args[i] == "--picture-step" ? picture.step
                                                       : inspected;
    value = args[++i];
  }
  std::string error;
  const auto step = programs::parse_whole_number("--picture-step", picture.step, 0, kMostPictureSteps, error);
  if (!step) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n%s", error.c_str(), kUsage);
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
  return out.empty() ? inspect(inspected, picture, static_cast<int>(*step)) : build(data_dir, out);
}
