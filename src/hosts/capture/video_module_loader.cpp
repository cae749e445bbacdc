#include "capture/video_module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace hosts {

namespace {

constexpr const char* kModuleFile = "kypsnow-video.so";

struct LoadedModule {
  OpenVideoWriter entry = nullptr;
  std::string error;
};

[[maybe_unused]] std::vector<std::filesystem::path> module_places() {
  std::vector<std::filesystem::path> places;
#ifdef KYPSNOW_VIDEO_MODULE_FROM_PROGRAMS
  std::error_code failure;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (!failure)
    places.push_back(
        (self.parent_path() / KYPSNOW_VIDEO_MODULE_FROM_PROGRAMS / kModuleFile).lexically_normal());
#endif
#ifdef KYPSNOW_BUILT_VIDEO_MODULE
  places.emplace_back(KYPSNOW_BUILT_VIDEO_MODULE);
#endif
  return places;
}

LoadedModule load_module() {
#ifndef KYPSNOW_HAVE_VIDEO
  return {nullptr, "this build has no video (it was built without FFmpeg's libraries)"};
#else
  std::string looked;
  for (const std::filesystem::path& place : module_places()) {
    if (access(place.c_str(), F_OK) != 0) {
      looked += (looked.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Its own FFmpeg and symbols stay its own: nothing else binds to them.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return {nullptr, "the video module cannot be loaded: " + std::string(dlerror())};
    auto* entry = reinterpret_cast<OpenVideoWriter>(dlsym(module, kVideoWriterEntry));
    if (entry == nullptr)
      return {nullptr, "the video module " + place.string() + " is of another build (it has no " +
                           kVideoWriterEntry + ")"};
    return {entry, {}};
  }
  return {nullptr,
          std::string("the video module ") + kModuleFile + " is not installed (looked for " + looked + ")"};
#endif
}

}  // namespace

OpenVideoWriter video_writer_entry(std::string& error) {
  // Loaded once: FFmpeg's libraries and the module stay until the end.
  static const LoadedModule loaded = load_module();
  if (loaded.entry == nullptr) error = loaded.error;
  return loaded.entry;
}

}  // namespace hosts
