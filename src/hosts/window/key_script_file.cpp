#include "window/key_script_file.h"

#include <fstream>

#include "capture/pending_file.h"

namespace hosts {

bool write_key_script(const std::filesystem::path& path, const KeyScript& script, std::string_view comment,
                      std::string& error) {
  PendingFile file;
  if (!file.create(path, error)) return false;
  const std::string text = format_key_script(script, comment);
  std::ofstream out(file.temporary(), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return file.commit(error);
}

}  // namespace hosts
