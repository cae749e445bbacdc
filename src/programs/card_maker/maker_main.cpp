// The card maker's builder in the page: the card library of kypsnow-card,
// compiled for the browser, behind a few functions that web/maker/ calls.
// The form writes the card's folder into the module's own file system
// (card/card.txt, card/lines.txt and the picture and tune it names); the
// builder checks it and builds it there with kypsnow-card's own code, so
// that its messages are the command line's and its page the same bytes.
#include <emscripten/bind.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/data_file.h"
#include "card/card_build.h"
#include "card/card_content.h"
#include "card/card_folder.h"
#include "card/card_page.h"
#include "card/our_blocks.h"
#include "card_maker/card_zip.h"
#include "card_maker/field_checks.h"
#include "card_tool/video_plan.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "letters/block_letters.h"
#include "picture/closing_scene.h"
#include "picture/display_fit.h"
#include "picture/indexed_png_reader.h"
#include "png/png_writer.h"
#include "shell/start_up.h"

namespace programs::maker {

namespace {

using emscripten::val;

const std::filesystem::path kFolder = "card";
const std::filesystem::path kZip = "card.zip";
// The font block begins with "VGACHR", then the glyphs' width, height and count.
constexpr std::size_t kFontHeaderBytes = 9;

content::Blocks& ours() {
  static content::Blocks blocks;
  return blocks;
}

std::vector<std::uint8_t> bytes_of(const val& array) {
  std::vector<std::uint8_t> bytes(array["length"].as<std::size_t>());
  val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<void>("set", array);
  return bytes;
}

// A copy in the browser's memory, which stays when the module's grows.
template <typename T>
val array_of(const std::vector<T>& items) {
  return val(emscripten::typed_memory_view(items.size(), items.data())).call<val>("slice");
}

val list_of(const std::vector<std::string>& texts) {
  val list = val::array();
  for (const std::string& text : texts) list.call<void>("push", text);
  return list;
}

val problem_of(const Problem& problem) { return problem ? val(*problem) : val::null(); }

template <typename Step>
Problem problem_in(Step step) {
  try {
    step();
  } catch (const content::BuildError& failure) {
    return failure.what();
  }
  return std::nullopt;
}

std::string text_file(std::string_view name) {
  const std::vector<std::uint8_t> bytes = content::read_file(kFolder / name);
  return {bytes.begin(), bytes.end()};
}

val settings_report(const std::string& text, const std::string& file) {
  val lines = val::array();
  for (const SettingsLineCheck& check : check_settings_lines(text, file)) {
    val entry = val::object();
    entry.set("line", check.line);
    entry.set("problem", problem_of(check.problem));
    lines.call<void>("push", entry);
  }
  return lines;
}

val lines_report(const std::string& text, const std::string& file, const std::vector<std::string>& handles,
                 content::Notes& notes) {
  val report = val::object();
  std::vector<content::CardText> lines;
  report.set("problem", problem_of(problem_in([&] { lines = content::parse_card_lines(text, file); })));
  val checked = val::array();
  for (const CardLineCheck& check : check_card_lines(lines, file, handles, notes)) {
    val entry = val::object();
    entry.set("line", check.line);
    entry.set("shown", std::string(check.shown.begin(), check.shown.end()));
    entry.set("problem", problem_of(check.problem));
    checked.call<void>("push", entry);
  }
  report.set("lines", checked);
  return report;
}

}  // namespace

// Takes the demo's own data file, on which every card is built. Gives the
// builder's message when it is not one, else an empty text.
std::string take_our_data_file(const val& data_file) {
  const Problem problem =
      problem_in([&] { ours() = content::blocks_of_data_file(bytes_of(data_file), "kypsnow.dat"); });
  return problem.value_or("");
}

// The card folder's faults, each at its place: {settings: [{line, problem}],
// lines: {problem, lines: [{line, shown, problem}]}, picture, tune, card:
// the whole card's fault or null, notes: [...]}.
val check_card() {
  val report = val::object();
  content::Notes notes;
  const std::string card_file = (kFolder / content::kCardFileName).string();
  const std::string lines_file = (kFolder / content::kLinesFileName).string();
  const std::string settings_text = text_file(content::kCardFileName);
  report.set("settings", settings_report(settings_text, card_file));
  content::CardSettings settings;
  const Problem settings_problem =
      problem_in([&] { settings = content::parse_card_settings(settings_text, card_file, notes); });
  std::vector<std::string> handles;
  for (const content::CardMaker& maker : settings.makers) handles.push_back(maker.handle);
  report.set("lines", lines_report(text_file(content::kLinesFileName), lines_file, handles, notes));
  Problem picture;
  if (settings.picture)
    picture = problem_in(
        [&] { static_cast<void>(content::card_picture_block(kFolder / *settings.picture, notes)); });
  report.set("picture", problem_of(picture));
  Problem tune;
  if (settings.tune)
    tune = problem_in([&] { static_cast<void>(content::card_tune_block(kFolder / *settings.tune, notes)); });
  report.set("tune", problem_of(tune));
  // The whole card as kypsnow-card build takes it: what no field's own
  // check finds (a file that is not there, a card part too large).
  content::Notes build_notes;
  const Problem card = settings_problem ? settings_problem : problem_in([&] {
    const content::CardFolder folder = content::read_card_folder(kFolder, build_notes);
    static_cast<void>(content::assemble_data_file(content::build_card(folder, ours(), build_notes).blocks));
  });
  report.set("card", problem_of(card));
  report.set("notes", list_of(notes));
  return report;
}

// The card built as kypsnow-card build does: {data: the data file, title,
// poster}
// or {problem}.
val build_card() {
  val result = val::object();
  content::Notes notes;
  std::vector<std::uint8_t> data_file;
  std::string title;
  std::vector<std::uint8_t> poster;
  const Problem problem = problem_in([&] {
    const content::CardFolder folder = content::read_card_folder(kFolder, notes);
    const content::BuiltCard built = content::build_card(folder, ours(), notes);
    data_file = content::assemble_data_file(built.blocks);
    title = built.title;
    poster = built.poster;
  });
  if (problem) {
    result.set("problem", *problem);
    return result;
  }
  result.set("data", array_of(data_file));
  result.set("title", title);
  result.set("poster", array_of(poster));
  return result;
}

// The card's one-file page from `page`, the one-file page.
val card_page(const std::string& page, const val& data_file, const std::string& title, const val& poster) {
  val result = val::object();
  std::string html;
  const Problem problem =
      problem_in([&] { html = content::card_page(page, bytes_of(data_file), title, bytes_of(poster)); });
  if (problem)
    result.set("problem", *problem);
  else
    result.set("page", html);
  return result;
}

// The demo's font and colours for drawing lines and letters as it does:
// {width, height, count, glyphs, palette: 256 colours of 6-bit levels,
// textColour: the first of the text's eight}.
val font() {
  const std::vector<std::uint8_t>& block = ours().font;
  val result = val::object();
  result.set("width", block[6]);
  result.set("height", block[7]);
  result.set("count", block[8]);
  result.set("glyphs", array_of(std::vector<std::uint8_t>(block.begin() + kFontHeaderBytes, block.end())));
  result.set("palette", array_of(ours().palette));
  result.set("textColour", demo::kTextBaseColour);
  return result;
}

// The logo of three letters as the card builds it: {vertices: x, y, z
// each, faces: four indexes each, sizes, colours}, or null for letters that
// make none.
val logo(const std::string& letters) {
  content::LogoSolid solid;
  try {
    solid = letters == "KYP" ? content::our_logo() : content::block_letters(letters);
  } catch (const content::BuildError&) {
    return val::null();
  }
  std::vector<std::int16_t> vertices;
  for (const demo::Vec3& v : solid.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  std::vector<std::uint16_t> faces;
  for (const auto& face : solid.faces) faces.insert(faces.end(), face.begin(), face.end());
  val result = val::object();
  result.set("vertices", array_of(vertices));
  result.set("faces", array_of(faces));
  result.set("sizes", array_of(solid.face_sizes));
  result.set("colours", array_of(solid.fixed_colours));
  return result;
}

// Whether the builders take the picture as it is (an indexed PNG of at most
// 320 x 200); any other the page fits and reduces first.
bool picture_taken_as_it_is(const val& picture) {
  try {
    const content::PngHeader header = content::read_png_header(bytes_of(picture), "picture");
    return header.indexed && header.width <= content::kSceneWidth && header.height <= content::kSceneHeight;
  } catch (const content::BuildError&) {
    return false;
  }
}

// Where a picture of width x height square pixels lies in the closing
// picture: {x, y, width, height}.
val display_fit(int width, int height) {
  const content::DisplayFit fit = content::fit_for_display(std::max(width, 1), std::max(height, 1));
  val result = val::object();
  result.set("x", fit.x);
  result.set("y", fit.y);
  result.set("width", fit.width);
  result.set("height", fit.height);
  return result;
}

// The card folder as a zip: {zip} or {problem}.
val zip_card() {
  val result = val::object();
  const std::string problem = zip_card_folder(kFolder, kZip);
  if (!problem.empty()) {
    result.set("problem", problem);
    return result;
  }
  result.set("zip", array_of(content::read_file(kZip)));
  return result;
}

// A zip's files as the card folder. Gives the problem, or an empty text.
std::string open_zip(const val& zip) { return unzip_card_folder(bytes_of(zip), kZip, kFolder); }

// A closing picture of 320 x 200 `pixels` and its `palette` of 8-bit
// levels as an indexed PNG: {png} or {problem}.
val indexed_png(const val& pixels, const val& palette) {
  files::PaletteImage image;
  image.width = content::kSceneWidth;
  image.height = content::kSceneHeight;
  image.pixels = bytes_of(pixels);
  const std::vector<std::uint8_t> levels = bytes_of(palette);
  std::copy_n(levels.begin(), std::min(levels.size(), image.palette.size()), image.palette.begin());
  std::string error;
  const std::vector<std::uint8_t> png = files::indexed_png_bytes(image, error);
  val result = val::object();
  if (png.empty())
    result.set("problem", error);
  else
    result.set("png", array_of(png));
  return result;
}

// kypsnow-card's video plan, for the video the page makes: its keys, and its
// retraces (a whole number well within a double).
std::string video_plan_keys() { return programs::card::video_plan().keys; }
double video_plan_frames() { return static_cast<double>(programs::card::video_plan().frames); }

EMSCRIPTEN_BINDINGS(kypsnow_maker) {
  emscripten::function("indexedPng", &indexed_png);
  emscripten::function("zipCard", &zip_card);
  emscripten::function("openZip", &open_zip);
  emscripten::function("takeOurDataFile", &take_our_data_file);
  emscripten::function("checkCard", &check_card);
  emscripten::function("buildCard", &build_card);
  emscripten::function("cardPage", &card_page);
  emscripten::function("font", &font);
  emscripten::function("logo", &logo);
  emscripten::function("pictureTakenAsItIs", &picture_taken_as_it_is);
  emscripten::function("displayFit", &display_fit);
  emscripten::function("videoPlanKeys", &video_plan_keys);
  emscripten::function("videoPlanFrames", &video_plan_frames);
}

}  // namespace programs::maker
