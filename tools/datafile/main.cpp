// kypsnow-datafile: builds kypsnow.dat from the sources in data/ and from
// code, or inspects any kypsnow.dat.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datafile/build_error.h"
#include "tools/datafile/data_file.h"
#include "tools/datafile/inspect.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadUsage = 2;

constexpr const char* kUsage =
    "usage: kypsnow-datafile [--data DIR] --out FILE   build the data file from the sources in DIR\n"
    "       kypsnow-datafile --inspect FILE            show what FILE holds and what is wrong with it\n";

int build(const std::string& data_dir, const std::string& out) {
  try {
    kypdat::write_file(out, kypdat::assemble_data_file(kypdat::build_blocks(data_dir)));
  } catch (const kypdat::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  return 0;
}

int inspect(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = kypdat::read_file(path);
  } catch (const kypdat::BuildError& error) {
    std::fprintf(stderr, "kypsnow-datafile: %s\n", error.what());
    return kExitFailed;
  }
  const kypdat::Inspection inspection = kypdat::inspect_data_file(bytes);
  std::printf("%s: %s\n", path.c_str(), inspection.report.c_str());
  if (inspection.problems.empty()) {
    std::printf("no problems found\n");
    return 0;
  }
  std::printf("%zu problems:\n", inspection.problems.size());
  for (const std::string& problem : inspection.problems) std::printf("- %s\n", problem.c_str());
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string data_dir = KYPSNOW_DATA_DIR;
  std::string out;
  std::string inspected;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!has_value || (args[i] != "--data" && args[i] != "--out" && args[i] != "--inspect")) {
      std::fprintf(stderr, "kypsnow-datafile: unknown or incomplete option \"%s\"\n%s",
                   std::string(args[i]).c_str(), kUsage);
      return kExitBadUsage;
    }
    std::string& value = args[i] == "--data" ? data_dir : args[i] == "--out" ? out : inspected;
    value = args[++i];
  }
  if (out.empty() == inspected.empty()) {
    std::fprintf(stderr, "kypsnow-datafile: give either --out or --inspect\n%s", kUsage);
    return kExitBadUsage;
  }
  return out.empty() ? inspect(inspected) : build(data_dir, out);
}
