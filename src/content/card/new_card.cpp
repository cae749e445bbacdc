/*
 * Builds the folder that a new card starts from. The two text builders each join a fixed
 * explanatory head with settings or lines taken from the demo's own card, and new_card_files()
 * gathers their bytes and the tune under the names the files will have. write_card_folder() takes
 * such a map and the picture, which travels apart from the map because it still has to be encoded
 * as PNG. It fills a temporary folder and renames it as the last step, so a failure on the way
 * leaves nothing under the wanted name.
 */
#include "card/new_card.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "card/card_content.h"
#include "card/card_folder.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "picture/indexed_png_writer.h"

namespace content {

namespace {

// Each line here begins with # or is blank, so by the format's own rules the head sets nothing;
// the sample keys in it are comments. Keep the # when adding a line, and keep the limits quoted
// here in step with the code that enforces them.
constexpr std::string_view kCardTextHead =
    "# A kypsnow card: kypsnow-card build THIS-FOLDER -o card.kypsnow makes it\n"
    "# into a data file that kypsnow plays (also -o card.html for a page to\n"
    "# mail, -o card.mp4 for a video, -o logo.obj for the logo's model).\n"
    "#\n"
    "# Each setting is a line \"key = value\"; a line that begins with # is a\n"
    "# comment, and blank lines do not count. The keys:\n"
    "#\n"
    "#   letters = KYP\n"
    "#     the three letters of the turning logo: A-Z or 0-9 (lower case is\n"
    "#     taken as capitals). Once.\n"
    "#   maker = HANDLE: what they did\n"
    "#     one line for each maker, in the order of the credits screen; at\n"
    "#     least one, at most 10. A handle has letters, digits and '-', up to\n"
    "#     16; what they did up to 50 characters (not '$'), shown with a\n"
    "#     capital first: \"Code and snowfall: Frostbyte\". In lines.txt,\n"
    "#     @HANDLE@ shows the handle between two ornaments.\n"
    "#   picture = picture.png\n"
    "#     the closing picture, a PNG or JPEG in this folder. An indexed PNG of\n"
    "#     320 x 200 is used as it is (colours 240-254 cycle as the lights);\n"
    "#     any other picture is scaled and its colours reduced. Without this\n"
    "#     line the card has the demo's own picture.\n"
    "#   tune = tune.mod\n"
    "#     the music: a 4-channel, 31-sample MOD of at most 54,834 bytes in\n"
    "#     this folder. Without this line the card has the demo's own tune.\n"
    "#   title = Season's greetings\n"
    "#     the page's title; without this line, the card's first line.\n"
    "#\n"
    "# The text lines are in lines.txt.\n"
    "\n";

constexpr std::string_view kLinesTextHead =
    "# The card's text lines, shown one after another under the logo, in\n"
    "# order: one line of text a line, up to 21 characters, each centred when\n"
    "# the card is built. Up to 48 lines; with fewer, they are repeated in\n"
    "# order until the demo's 50 places are filled. Lower case is shown in\n"
    "# capitals; @HANDLE@ shows a maker's handle between two ornaments.\n"
    "# Lines that begin with # are comments; blank lines do not count.\n"
    "\n";

// The iterator pair picks the vector's range constructor, so the text is copied byte for byte with
// no null at the end.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A folder that cannot be examined counts as not empty: the error_code overloads return false on
// failure instead of throwing, and the caller then refuses to write there.
bool is_empty_folder(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_directory(folder, error) && std::filesystem::is_empty(folder, error) && !error;
}

}  // namespace

std::string new_card_text() {
  std::string text(kCardTextHead);
  text += "letters = KYP\n";
  // The order of our_makers() is kept, since the head says that maker lines follow the order of
  // the credits screen.
  for (const CardMaker& maker : our_makers()) text += "maker = " + maker.handle + ": " + maker.did + "\n";
  // This name must match the file that write_card_folder() writes, as the tune's name must match
  // the key in new_card_files().
  text += "picture = picture.png\n";
  text += "tune = tune.mod\n";
  return text;
}

std::string new_lines_text() {
  std::string text(kLinesTextHead);
  for (const std::string& line : our_line_texts()) text += line + "\n";
  return text;
}

std::map<std::string, std::vector<std::uint8_t>> new_card_files(const Blocks& ours) {
  return {
      {std::string(kCardFileName), bytes_of(new_card_text())},
      {std::string(kLinesFileName), bytes_of(new_lines_text())},
      {"tune.mod", ours.mod},
  };
}

void write_card_folder(const std::filesystem::path& folder,
                       const std::map<std::string, std::vector<std::uint8_t>>& files,
                       const IndexedImage& picture) {
  std::error_code error;
  // symlink_status() does not follow a link, so a link that points nowhere still counts as there.
  // A status that fails for another reason also differs from not_found and so leads to the refusal
  // below.
  const bool there =
      std::filesystem::symlink_status(folder, error).type() != std::filesystem::file_type::not_found;
  if (there && !is_empty_folder(folder))
    throw BuildError(folder.string() +
                     " is there already and is not an empty folder: name a new folder, or "
                     "move that one away; nothing is written");
  // A bare name such as "card" has an empty parent path, so "." stands in for it and process 4321
  // would fill "./.card.new-4321". Being beside the target keeps the rename within one directory.
  const std::filesystem::path parent = folder.parent_path().empty() ? "." : folder.parent_path();
  const std::filesystem::path pending =
      parent / ("." + folder.filename().string() + ".new-" + std::to_string(::getpid()));
  // create_directory() also returns false, with no error set, when the folder exists, hence the
  // two endings of the message. It makes one level, so the parent must exist. This stays outside
  // the try block: the cleanup there must not delete a folder that this call did not make.
  if (!std::filesystem::create_directory(pending, error))
    throw BuildError("cannot write " + folder.string() + ": cannot make a folder in " + parent.string() +
                     ": " + (error ? error.message() : "it is there already"));
  try {
    for (const auto& [name, bytes] : files) write_file(pending / name, bytes);
    write_indexed_png(picture, pending / "picture.png");
    std::filesystem::rename(pending, folder, error);
    if (error) throw BuildError("cannot write " + folder.string() + ": " + error.message());
  } catch (...) {
    // Passing the error_code keeps a failed cleanup from throwing, so the caller gets the
    // exception that stopped the write.
    std::filesystem::remove_all(pending, error);
    throw;
  }
}

}  // namespace content
