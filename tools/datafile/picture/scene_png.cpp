// kypsnow-closing-scene: the closing scene to look at while drawing it.
//
//   kypsnow-closing-scene OUT-PREFIX [STEP...]  PNG files, one for each step
//                                               of the colour cycling
//   kypsnow-closing-scene --block FILE          the picture block alone
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/headless/png_writer.h"
#include "tools/datafile/picture/closing_picture.h"
#include "tools/datafile/picture/closing_scene.h"

namespace {

int write_block(const char* path) {
  const auto block = kypdat::build_closing_picture_block();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  if (!out) {
    std::fprintf(stderr, "kypsnow-closing-scene: cannot write %s\n", path);
    return 1;
  }
  std::printf("picture block: %zu bytes\n", block.size());
  return 0;
}

int write_pngs(int argc, char** argv) {
  const kypdat::IndexedImage scene = kypdat::draw_closing_scene();
  const std::string prefix = argv[1];
  for (int i = argc > 2 ? 2 : 1; i < argc; ++i) {
    const int steps = argc > 2 ? std::stoi(argv[i]) : 0;
    emu::RgbImage image{scene.width(), scene.height(), kypdat::to_rgb(scene, steps)};
    std::string error;
    if (!emu::write_png(prefix + "-" + std::to_string(steps) + ".png", image, error)) {
      std::fprintf(stderr, "kypsnow-closing-scene: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--block") return write_block(argv[2]);
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: kypsnow-closing-scene OUT-PREFIX [STEP...] | --block FILE\n");
    return 2;
  }
  return write_pngs(argc, argv);
}
