// kypsnow-card: makes a person's own card of the demo from a folder of plain
// files, as a data file, a one-file page, a video or the logo's model; and
// starts such a folder from the demo's own card.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_build.h"
#include "card/card_folder.h"
#include "card/new_card.h"
#include "card/our_blocks.h"
#include "card_tool/card_outputs.h"
#include "card_tool/our_blocks_found.h"
#include "format/build_error.h"
#include "options/exit_codes.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/pending_file.h"
#include "output/stop_signal.h"

namespace {

using programs::kExitFailed;

constexpr const char* kProgram = "kypsnow-card";

constexpr const char* kUsage =
    "Usage: kypsnow-card new DIR\n"
    "  or:  kypsnow-card build DIR -o FILE [-o FILE...]\n"
    "Makes your own card of the Christmas demo: your lines, your makers, your\n"
    "three letters, your picture and your tune.\n"
    "\n"
    "  new DIR               write the demo's own card as the folder DIR, to\n"
    "                        start from: card.txt (its comments explain every\n"
    "                        setting), lines.txt, picture.png and tune.mod\n"
    "  build DIR             build the card of the folder DIR into each -o FILE\n"
    "  -o, --output FILE     what to make, told by FILE's ending: .kypsnow or .dat\n"
    "                        the data file (kypsnow FILE plays it), .html the\n"
    "                        one-file page, .mp4 a video with sound (every line\n"
    "                        once, the closing picture, the credits; also .mkv,\n"
    "                        .mov), .obj the logo's model\n"
    "  --page FILE           the built one-file page to make .html from (default:\n"
    "                        kypsnow.html beside the installed data file, or the\n"
    "                        source tree's build-web/kypsnow.html)\n"
    "  --data FILE           the demo's own data file, whose font, palette, picture\n"
    "                        and tune a card is built on (default: the installed\n"
    "                        kypsnow.dat)\n"
    "  --sources DIR         build on the demo's sources instead (data/ of the\n"
    "                        source tree; the default for a program not installed)\n"
    "  -h, --help            show this text\n"
    "  --version             show the version\n"
    "\n"
    "Every output appears only when all of them are whole. The card's format is\n"
    "in card.txt's own comments and in docs/card.md.\n"
    "\n"
    "Exit status: 0 when done; 1 when the card cannot be built or an output not\n"
    "written; 2 for a bad command line.\n";

constexpr programs::OptionSpec kOptions[] = {
    {"output", 'o', true}, {"page", '\0', true}, {"sources", '\0', true},
    {"data", '\0', true},  {"help", 'h', false}, {"version", '\0', false},
};

struct Request {
  std::vector<std::string> operands;
  std::vector<std::filesystem::path> outputs;
  std::filesystem::path page;
  std::filesystem::path sources;
  std::filesystem::path data_file;
  bool help = false;
  bool version = false;
};

// Takes one option into the request; false with `error` saying why not.
bool take_option(Request& request, const programs::CommandItem& item, std::string& error) {
  if (item.is("help") || item.is("version")) {
    (item.is("help") ? request.help : request.version) = true;
    return true;
  }
  if (item.value.empty()) {
    error = item.spelled() + " needs a file or folder name, not ''";
    return false;
  }
  if (item.is("output")) request.outputs.emplace_back(item.value);
  if (item.is("page")) request.page = item.value;
  if (item.is("sources")) request.sources = item.value;
  if (item.is("data")) request.data_file = item.value;
  return true;
}

std::optional<Request> read_command_line(const std::vector<std::string>& args, std::string& error) {
  Request request;
  programs::OptionReader reader(args, kOptions);
  while (const auto item = reader.next()) {
    if (item->is_operand()) {
      request.operands.push_back(item->value);
    } else if (!take_option(request, *item, error)) {
      return std::nullopt;
    }
  }
  error = reader.error();
  if (!error.empty()) return std::nullopt;
  return request;
}

// What the command line asks for together; a one-line reason when it does
// not fit.
std::optional<std::string> mismatch(const Request& request) {
  if (request.operands.empty()) return "say what to do: new DIR, or build DIR -o FILE";
  const std::string& command = request.operands.front();
  if (command != "new" && command != "build")
    return "unknown command '" + command + "': the commands are new and build";
  if (request.operands.size() < 2) return command + " needs the card's folder, DIR";
  if (request.operands.size() > 2) return "unexpected operand '" + request.operands[2] + "'";
  if (request.operands[1].empty()) return command + " needs the card's folder, not ''";
  if (command == "new" && !request.outputs.empty()) return "new writes the folder alone; -o goes with build";
  if (command == "new" && !request.page.empty()) return "--page goes with build";
  if (!request.sources.empty() && !request.data_file.empty())
    return "--sources and --data both name the demo's own card: give one of them";
  if (command == "build" && request.outputs.empty()) return "build needs at least one -o FILE";
  for (const auto& output : request.outputs) {
    if (!programs::card::kind_of(output))
      return "-o " + output.string() +
             ": the ending tells what to make: " + std::string(programs::card::known_endings());
  }
  return std::nullopt;
}

void print_notes(const content::Notes& notes) {
  for (const std::string& note : notes) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
}

int fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return kExitFailed;
}

int make_new(const Request& request) {
  const std::filesystem::path folder = request.operands[1];
  try {
    const content::Blocks ours = programs::card::find_our_blocks(request.sources, request.data_file);
    content::write_card_folder(folder, content::new_card_files(ours),
                               content::picture_of_block(ours.picture));
  } catch (const content::BuildError& error) {
    return fail(error.what());
  }
  std::printf(
      "%s: wrote the demo's own card as %s: edit card.txt and lines.txt, then\n"
      "  kypsnow-card build %s -o card.kypsnow\n",
      kProgram, folder.c_str(), folder.c_str());
  return 0;
}

bool wants_page(const Request& request) {
  for (const auto& output : request.outputs) {
    if (programs::card::kind_of(output) == programs::card::OutputKind::page) return true;
  }
  return false;
}

// The outputs as the output policy checks them, with the card's own files
// kept from being overwritten.
files::OutputCheck check_card_outputs(const Request& request, const std::filesystem::path& folder) {
  std::vector<files::NamedFile> outputs;
  for (const auto& output : request.outputs) outputs.push_back({"-o", output});
  std::vector<files::GuardedInput> inputs = {{"the card's card.txt", folder / content::kCardFileName},
                                             {"the card's lines.txt", folder / content::kLinesFileName}};
  if (!request.page.empty()) inputs.push_back({"the page given with --page", request.page});
  return files::check_outputs(outputs, inputs);
}

int build(const Request& request) {
  const std::filesystem::path folder = request.operands[1];
  const files::OutputCheck check = check_card_outputs(request, folder);
  if (check.exit_code != 0) {
    std::fprintf(stderr, "%s: %s\n", kProgram, check.error.c_str());
    return check.exit_code;
  }
  std::filesystem::path page;
  if (wants_page(request)) {
    const auto found = programs::card::find_page_template(request.page);
    if (!found)
      return fail(
          "no one-file page to make the .html from: name one with --page FILE (kypsnow.html, which "
          "./run.sh web builds in kypsnow's source tree as build-web/kypsnow.html)");
    page = *found;
  }
  content::Notes notes;
  content::BuiltCard card;
  try {
    const content::CardFolder read = content::read_card_folder(folder, notes);
    card =
        content::build_card(read, programs::card::find_our_blocks(request.sources, request.data_file), notes);
  } catch (const content::BuildError& error) {
    print_notes(notes);
    return fail(error.what());
  }
  print_notes(notes);
  files::CommitBatch batch;
  for (const auto& output : request.outputs) {
    files::PendingFile pending;
    std::string error;
    if (!programs::card::make_output(card, output, page, pending, error))
      return fail(error + ": nothing written");
    if (files::stop_signal().load() != 0) return programs::kExitSignalBase + files::stop_signal().load();
    batch.add(std::move(pending));
  }
  std::string error;
  if (!batch.commit(error)) return fail(error);
  for (const auto& output : request.outputs) std::printf("%s: wrote %s\n", kProgram, output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto request = read_command_line(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(request, kProgram, kUsage, error)) return *answer;
  if (const auto reason = mismatch(*request)) return programs::refuse_usage(kProgram, *reason);
  files::install_stop_handlers();
  if (request->operands.front() == "new") return make_new(*request);
  return build(*request);
}
