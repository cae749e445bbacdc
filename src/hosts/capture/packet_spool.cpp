#include "capture/packet_spool.h"

#include <cstdint>

namespace hosts {

namespace {

struct PacketHeader {
  std::int64_t pts;
  std::int64_t dts;
  std::int64_t duration;
  std::int32_t flags;
  std::int32_t size;
};

}  // namespace

PacketSpool::~PacketSpool() {
  if (file_ != nullptr) std::fclose(file_);
}

bool PacketSpool::open() {
  file_ = std::tmpfile();
  return file_ != nullptr;
}

bool PacketSpool::put(const AVPacket& packet) {
  const PacketHeader header{packet.pts, packet.dts, packet.duration, packet.flags, packet.size};
  const auto size = static_cast<std::size_t>(packet.size);
  const bool written =
      std::fwrite(&header, sizeof header, 1, file_) == 1 && std::fwrite(packet.data, 1, size, file_) == size;
  failed_ = failed_ || !written;
  return written;
}

bool PacketSpool::rewind() { return std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0; }

bool PacketSpool::take(AVPacket& packet) {
  PacketHeader header{};
  if (std::fread(&header, sizeof header, 1, file_) != 1) {
    failed_ = failed_ || std::ferror(file_) != 0;
    return false;
  }
  av_packet_unref(&packet);
  if (header.size < 0 || av_new_packet(&packet, header.size) < 0 ||
      std::fread(packet.data, 1, static_cast<std::size_t>(header.size), file_) !=
          static_cast<std::size_t>(header.size)) {
    failed_ = true;
    return false;
  }
  packet.pts = header.pts;
  packet.dts = header.dts;
  packet.duration = header.duration;
  packet.flags = header.flags;
  return true;
}

}  // namespace hosts
