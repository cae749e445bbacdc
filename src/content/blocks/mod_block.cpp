/*
 * Compiles the tune's text from the data folder into the bytes of a module, handing the file's
 * path to the compiler along with the text.
 */
#include "blocks/mod_block.h"

#include <string_view>

#include "blocks/data_file.h"
#include "format/file_bytes.h"
#include "tune/module.h"
#include "tune/tune_compiler.h"

namespace content {

std::vector<std::uint8_t> build_mod_block(const std::filesystem::path& data_dir) {
  const std::filesystem::path source = data_dir / "tune.txt";
  const std::vector<std::uint8_t> text = read_file(source);
  return tune::write_mod(tune::compile_tune(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), source.string()));
}

}  // namespace content
