// kypsnow-datafile: builds kypsnow.dat from the sources in data/ and from
// code, or inspects any kypsnow.dat.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/data_file.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "format/numbers.h"
#include "inspect/inspect.h"
#include "options/exit_codes.h"
#include "options/number_option.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/stop_signal.h"
#include "picture/picture_png.h"

// The data/ folder of the source tree the program was built from; none for
// an installed program, whose build folder is gone.
#ifndef KYPSNOW_DEFAULT_SOURCES
#define KYPSNOW_DEFAULT_SOURCES ""
#endif

namespace {

using programs::kExitFailed;

constexpr const char* kProgram = "kypsnow-datafile";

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
    "  -h, --help          show this text\n"
    "  --version           show the version\n"
    "\n"
    "Exit status: 0 when done; 1 when the build failed, a file cannot be read or\n"
    "written, or the inspected file has problems; 2 for a bad option, a stray\n"
    "operand or outputs that clash.\n";

constexpr std::uint64_t kMostPictureSteps = 9999;

int build(const std::string& data_dir, const std::string& out) {
  const files::OutputCheck check = files::check_outputs(
      {{"--out", out}}, files::files_in_folder(data_dir, "a source in --data " + data_dir));
  if (check.exit_code != 0) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", check.error.c_str());
    return check.exit_code;
  }
  try {
    const auto bytes = content::assemble_data_file(content::build_blocks(data_dir));
    if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
    content::write_file(out, bytes);
  } catch (const content::BuildError& error) {
    if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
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
      if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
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

constexpr programs::OptionSpec kOptions[] = {
    {"data", '\0', true},         {"out", '\0', true},  {"inspect", '\0', true},  {"picture-png", '\0', true},
    {"picture-step", '\0', true}, {"help", 'h', false}, {"version", '\0', false},
};

struct Request {
  std::string data_dir = KYPSNOW_DEFAULT_SOURCES;
  std::string out;
  std::string inspected;
  PictureOutput picture;
  bool help = false;
  bool version = false;
};

// Takes one option into the request; false with `error` saying why not.
bool take_option(Request& request, const programs::CommandItem& item, std::string& error) {
  if (item.is("help")) {
    request.help = true;
    return true;
  }
  if (item.is("version")) {
    request.version = true;
    return true;
  }
  if (item.value.empty() && !item.is("picture-step")) {
    error = item.spelled() + " needs a file or folder name, not ''";
    return false;
  }
  if (item.is("picture-png")) request.picture.wanted = true;
  std::string& value = item.is("data")           ? request.data_dir
                       : item.is("out")          ? request.out
                       : item.is("picture-png")  ? request.picture.path
                       : item.is("picture-step") ? request.picture.step
                                                 : request.inspected;
  value = item.value;
  return true;
}

std::optional<Request> read_command_line(const std::vector<std::string>& args, std::string& error) {
  Request request;
  if (!programs::read_options_only(args, kOptions, request, take_option, error)) return std::nullopt;
  return request;
}

// What the options ask for together; a one-line reason when they do not fit.
std::optional<std::string> mismatch(const Request& request) {
  if (!request.picture.path.empty() && request.inspected.empty()) return "--picture-png goes with --inspect";
  if (!request.out.empty() && request.data_dir.empty())
    return "--out needs --data DIR, the folder of the sources (data/ in kypsnow's source tree)";
  if (request.out.empty() == request.inspected.empty()) return "give either --out or --inspect";
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto request = read_command_line(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(request, kProgram, kUsage, error)) return *answer;
  const auto step =
      programs::parse_whole_number("--picture-step", request->picture.step, 0, kMostPictureSteps, error);
  if (!step) return programs::refuse_usage(kProgram, error);
  if (const auto reason = mismatch(*request)) return programs::refuse_usage(kProgram, *reason);
  files::install_stop_handlers();
  return request->out.empty() ? inspect(request->inspected, request->picture, static_cast<int>(*step))
                              : build(request->data_dir, request->out);
}
