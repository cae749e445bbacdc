#include "capture/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/video_writer.h"
#include "output/pending_file.h"
#include "shared/same_picture.h"

namespace hosts {

namespace {

constexpr int kCentisecondsPerSecond = 100;
constexpr int kLongestDelay = 65'535;
// A colour as its three 6-bit DAC values, the only colours a display shows.
using ColourKey = std::uint32_t;
constexpr ColourKey kNoColour = 0xFFFF'FFFF;
constexpr std::size_t kColourKeys = 1u << 18;
constexpr int kMostColours = 256;

ColourKey key_of(const std::uint8_t* rgb) {
  return static_cast<ColourKey>((rgb[0] >> 2) << 12 | (rgb[1] >> 2) << 6 | (rgb[2] >> 2));
}

GifColorType colour_of(ColourKey key) {
  return {dac_to_8bit(static_cast<std::uint8_t>(key >> 12)),
          dac_to_8bit(static_cast<std::uint8_t>((key >> 6) & 63)),
          dac_to_8bit(static_cast<std::uint8_t>(key & 63))};
}

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One GIF frame, held until the next different picture tells its delay.
struct GifFrame {
  Box box;
  std::vector<GifPixelType> pixels;  // box.width * box.height
  std::vector<ColourKey> palette;
  int transparent = NO_TRANSPARENT_COLOR;
  int delay = 0;
};

std::string gif_error(int code) {
  return GifErrorString(code) != nullptr ? GifErrorString(code) : "GIF error";
}

}  // namespace

std::uint64_t gif_tick_retrace(std::uint64_t tick) {
  return tick * kGifFrameDelay * kRefreshRateNumerator /
         (static_cast<std::uint64_t>(kCentisecondsPerSecond) * kRefreshRateDenominator);
}

class GifRecorder::Impl {
 public:
  explicit Impl(std::filesystem::path target) : target_(std::move(target)), lookup_(kColourKeys, -1) {}
  ~Impl() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
    if (out_ != nullptr) std::fclose(out_);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  bool start(std::string& error) {
    if (!file_.create(target_, error)) return false;
    out_ = std::fopen(file_.temporary().c_str(), "wb");
    if (out_ == nullptr) {
      error = "cannot write " + target_.string() + ": " + std::strerror(errno);
      return false;
    }
    int code = 0;
    gif_ = EGifOpen(this, put_bytes, &code);
    if (gif_ == nullptr) {
      error = "cannot write " + target_.string() + ": " + gif_error(code);
      return false;
    }
    EGifSetGifVersion(gif_, true);
    return true;
  }

  bool add_retrace(const DisplayFrame& frame, std::string& error) {
    const std::uint64_t index = retraces_++;
    while (gif_tick_retrace(next_tick_) == index) {
      ++next_tick_;
      if (!show(frame)) return fail(error);
    }
    return true;
  }

  bool finish_into(files::CommitBatch& batch, std::string& error) {
    if (finish_file(error)) {
      batch.add(std::move(file_));
      return true;
    }
    file_.discard();
    return false;
  }

 private:
  bool finish_file(std::string& error) {
    if (!has_pending_) {
      error = "no frames for " + target_.string();
      return false;
    }
    if (!write(pending_)) return fail(error);
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);
    gif_ = nullptr;
    if (closed != GIF_OK) {
      error = "cannot write " + target_.string() + ": " + reason(code);
      return false;
    }
    const bool flushed = std::fclose(out_) == 0;
    out_ = nullptr;
    if (!flushed) {
      error = "cannot write " + target_.string() + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }

  bool fail(std::string& error) const {
    error = "cannot write " + target_.string() + ": " + reason(gif_ != nullptr ? gif_->Error : 0);
    return false;
  }

  // The system's reason when a write failed (a full disk, say), which GIFLIB
  // only guesses at; else GIFLIB's own words.
  [[nodiscard]] std::string reason(int code) const {
    if (write_error_ != 0) return std::strerror(write_error_);
    return gif_error(code);
  }

  // GIFLIB's output: the bytes go into the pending file, the first failure's
  // reason kept.
  static int put_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<Impl*>(gif->UserData);
    if (self->write_error_ != 0) return 0;
    const std::size_t size = static_cast<std::size_t>(length);
    if (std::fwrite(bytes, 1, size, self->out_) == size) return length;
    self->write_error_ = errno != 0 ? errno : EIO;
    return 0;
  }

  bool show(const DisplayFrame& frame) {
    if (has_pending_ && same_picture(frame, last_frame_)) return lengthen_pending();
    last_frame_ = frame;
    render_display(frame, rendered_);
    if (canvas_.empty()) {
      width_ = rendered_.width;
      height_ = rendered_.height;
      canvas_.assign(static_cast<std::size_t>(width_ * height_), kNoColour);
    }
    fit_to_canvas();
    const Box box = changed_box();
    if (box.width == 0) return lengthen_pending();
    if (has_pending_ && !write(pending_)) return false;
    make_frame(box, pending_);
    std::copy(next_.begin(), next_.end(), canvas_.begin());
    if (!has_pending_ && !begin_file()) return false;
    has_pending_ = true;
    return true;
  }

  bool lengthen_pending() {
    if (pending_.delay + kGifFrameDelay <= kLongestDelay) {
      pending_.delay += kGifFrameDelay;
      return true;
    }
    // A still longer than a GIF delay can say goes on in a frame that changes nothing.
    if (!write(pending_)) return false;
    pending_.box = {0, 0, 1, 1};
    pending_.palette = {canvas_[0], 0};
    pending_.pixels = {0};
    pending_.transparent = NO_TRANSPARENT_COLOR;
    pending_.delay = kGifFrameDelay;
    return true;
  }

  // The display's picture at the GIF's size, as colour keys.
  void fit_to_canvas() {
    next_.assign(canvas_.size(), 0);
    const int w = rendered_.width;
    const int h = rendered_.height;
    const int factor = std::max(1, std::min(width_ / w, height_ / h));
    const bool reduce = w > width_ || h > height_;
    const int shown_w = reduce ? width_ : w * factor;
    const int shown_h = reduce ? height_ : h * factor;
    const int left = (width_ - shown_w) / 2;
    const int top = (height_ - shown_h) / 2;
    for (int y = 0; y < shown_h; ++y) {
      const int source_y = reduce ? y * h / height_ : y / factor;
      for (int x = 0; x < shown_w; ++x) {
        const int source_x = reduce ? x * w / width_ : x / factor;
        next_[static_cast<std::size_t>((top + y) * width_ + left + x)] =
            key_of(&rendered_.pixels[static_cast<std::size_t>(3 * (source_y * w + source_x))]);
      }
    }
  }

  [[nodiscard]] Box changed_box() const {
    int left = width_;
    int right = -1;
    int top = height_;
    int bottom = -1;
    for (int y = 0; y < height_; ++y) {
      const auto row = static_cast<std::size_t>(y * width_);
      for (int x = 0; x < width_; ++x) {
        if (next_[row + static_cast<std::size_t>(x)] == canvas_[row + static_cast<std::size_t>(x)]) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = y;
      }
    }
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // The box's pixels: those that changed in their colours, the others
  // transparent when a palette entry is left for that.
  void make_frame(const Box& box, GifFrame& frame) {
    frame.box = box;
    frame.palette.clear();
    frame.delay = kGifFrameDelay;
    bool all_used = false;
    for (int pass = 0; pass < 2; ++pass) {
      const bool only_changed = pass == 0;
      for_each_in(box, [&](std::size_t at) {
        if (only_changed && next_[at] == canvas_[at]) return;
        index_of(next_[at], frame.palette);
      });
      all_used = frame.palette.size() >= kMostColours;
      if (!all_used || !only_changed) break;
    }
    frame.transparent = all_used ? NO_TRANSPARENT_COLOR : static_cast<int>(frame.palette.size());
    if (!all_used) frame.palette.push_back(0);
    frame.pixels.clear();
    for_each_in(box, [&](std::size_t at) {
      const bool keep = !all_used && next_[at] == canvas_[at];
      frame.pixels.push_back(static_cast<GifPixelType>(keep ? frame.transparent : lookup_[next_[at]]));
    });
    for (const ColourKey key : frame.palette) lookup_[key] = -1;
  }

  template <typename Visit>
  void for_each_in(const Box& box, Visit visit) const {
    for (int y = box.y; y < box.y + box.height; ++y) {
      for (int x = box.x; x < box.x + box.width; ++x) visit(static_cast<std::size_t>(y * width_ + x));
    }
  }

  void index_of(ColourKey key, std::vector<ColourKey>& palette) {
    if (lookup_[key] >= 0) return;
    lookup_[key] = static_cast<std::int16_t>(palette.size());
    palette.push_back(key);
  }

  bool begin_file() {
    global_palette_ = pending_.palette;
    ColorMapObject* map = make_map(global_palette_);
    const bool begun = map != nullptr && EGifPutScreenDesc(gif_, width_, height_, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!begun) return false;
    // Loops for ever.
    static constexpr std::array<GifByteType, 3> kLoop = {1, 0, 0};
    return EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif_, static_cast<int>(kLoop.size()), kLoop.data()) == GIF_OK &&
           EGifPutExtensionTrailer(gif_) == GIF_OK;
  }

  static ColorMapObject* make_map(const std::vector<ColourKey>& palette) {
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    std::transform(palette.begin(), palette.end(), colours.begin(), colour_of);
    return GifMakeMapObject(size, colours.data());
  }

  bool write(const GifFrame& frame) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = frame.delay;
    control.TransparentColor = frame.transparent;
    GifByteType extension[4];
    const auto length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
      return false;
    ColorMapObject* map = frame.palette == global_palette_ ? nullptr : make_map(frame.palette);
    const bool described = EGifPutImageDesc(gif_, frame.box.x, frame.box.y, frame.box.width, frame.box.height,
                                            false, map) == GIF_OK;
    GifFreeMapObject(map);
    if (!described) return false;
    auto* row = const_cast<GifPixelType*>(frame.pixels.data());
    for (int y = 0; y < frame.box.height; ++y, row += frame.box.width) {
      if (EGifPutLine(gif_, row, frame.box.width) != GIF_OK) return false;
    }
    return true;
  }

  std::filesystem::path target_;
  files::PendingFile file_;
  std::FILE* out_ = nullptr;
  int write_error_ = 0;
  GifFileType* gif_ = nullptr;
  std::uint64_t retraces_ = 0;
  std::uint64_t next_tick_ = 0;
  int width_ = 0;
  int height_ = 0;
  DisplayFrame last_frame_;
  files::RgbImage rendered_;
  std::vector<ColourKey> canvas_;
  std::vector<ColourKey> next_;
  std::vector<std::int16_t> lookup_;
  std::vector<ColourKey> global_palette_;
  GifFrame pending_;
  bool has_pending_ = false;
};

std::unique_ptr<GifRecorder> GifRecorder::open(const std::filesystem::path& path, std::string& error) {
  if (path.extension() != ".gif") {
    error = "cannot write " + path.string() + ": a GIF file's name ends in .gif";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(path);
  if (!impl->start(error)) return nullptr;
  return std::unique_ptr<GifRecorder>(new GifRecorder(std::move(impl)));
}

GifRecorder::GifRecorder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GifRecorder::~GifRecorder() = default;

bool GifRecorder::add_retrace(const DisplayFrame& frame, std::string& error) {
  return impl_->add_retrace(frame, error);
}

bool GifRecorder::finish(std::string& error) {
  files::CommitBatch batch;
  return finish_into(batch, error) && batch.commit(error);
}

bool GifRecorder::finish_into(files::CommitBatch& batch, std::string& error) {
  return impl_->finish_into(batch, error);
}

}  // namespace hosts
