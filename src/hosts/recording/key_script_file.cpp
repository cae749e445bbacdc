/*
 * Formats the script in memory and passes its bytes in one piece to the whole-file writer, whose
 * result and error text go straight back.
 */
#include "recording/key_script_file.h"

#include <span>

#include "output/pending_file.h"

namespace hosts {

bool write_key_script(const std::filesystem::path& path, const KeyScript& script, std::string_view comment,
                      std::string& error) {
  const std::string text = format_key_script(script, comment);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return files::write_whole_file(path, std::span(bytes, text.size()), error);
}

}  // namespace hosts
