#pragma once

extern "C" {
#include <libavcodec/packet.h>
}

#include <cstdio>

namespace hosts {

// Encoded packets kept in an anonymous temporary file until the container is
// written, so that a long run holds no more than one packet in memory.
class PacketSpool {
 public:
  PacketSpool() = default;
  ~PacketSpool();
  PacketSpool(const PacketSpool&) = delete;
  PacketSpool& operator=(const PacketSpool&) = delete;

  [[nodiscard]] bool open();
  [[nodiscard]] bool put(const AVPacket& packet);
  // Starts reading from the first packet.
  [[nodiscard]] bool rewind();
  // The next packet, or false at the end or on a read fault (see failed()).
  [[nodiscard]] bool take(AVPacket& packet);
  [[nodiscard]] bool failed() const { return failed_; }

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace hosts
