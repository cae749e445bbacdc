// The ring that carries the card's samples from the demo thread to the
// audio device's thread without either waiting for the other.

#include "sound/sample_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using hosts::SampleRing;

// Values wrap at 256, so counting(3, 254) is 254, 255, 0. Runs made with matching starts join into
// one unbroken count, which lets a lost, repeated or swapped sample show up.
std::vector<std::uint8_t> counting(std::size_t count, std::size_t from) {
  std::vector<std::uint8_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::uint8_t>(from + i);
  return samples;
}

// Takes everything that waits, piece by piece.
std::vector<std::uint8_t> take_all(SampleRing& ring) {
  std::vector<std::uint8_t> taken;
  // One front() may stop at the end of the storage with samples still waiting at its start, hence
  // the loop. Each piece is copied before pop() gives its place back to the writer.
  while (ring.size() > 0) {
    const auto piece = ring.front(SampleRing::kCapacity);
    taken.insert(taken.end(), piece.begin(), piece.end());
    ring.pop(piece.size());
  }
  return taken;
}

TEST(SampleRingTest, AFullRingKeepsTheOldestAndSaysHowManyDidNotFit) {
  auto ring = std::make_unique<SampleRing>();
  EXPECT_EQ(ring->push(counting(SampleRing::kCapacity - 10, 0)), 0u);
  // Only 10 places are left for these 25 samples, so the last 15 are refused and nothing already
  // waiting is overwritten.
  EXPECT_EQ(ring->push(counting(25, SampleRing::kCapacity - 10)), 15u);
  EXPECT_EQ(ring->size(), SampleRing::kCapacity);
  EXPECT_EQ(take_all(*ring), counting(SampleRing::kCapacity, 0));
}

TEST(SampleRingTest, SamplesAcrossTheEndOfTheStorageComeInTwoPiecesInOrder) {
  auto ring = std::make_unique<SampleRing>();
  ring->push(counting(SampleRing::kCapacity - 4, 0));
  // The ring is empty again, but its next place is now four short of the storage's end: of the ten
  // samples pushed next, 7 to 10 go there and 11 to 16 at the start.
  ring->pop(SampleRing::kCapacity - 4);
  ring->push(counting(10, 7));
  const auto first = ring->front(100);
  EXPECT_EQ(first.size(), 4u) << "the piece ends where the storage does";
  ring->pop(first.size());
  EXPECT_EQ(ring->front(3).size(), 3u) << "a piece is no longer than asked";
  EXPECT_EQ(take_all(*ring), counting(6, 11));
}

// Under ThreadSanitizer this also shows that the hand-off is free of races.
TEST(SampleRingTest, EverySampleArrivesOnceAndInOrderWhileBothSidesRun) {
  auto ring = std::make_unique<SampleRing>();
  constexpr std::size_t kTotal = 1 << 20;
  std::thread writer([&ring] {
    std::size_t sent = 0;
    std::size_t piece = 1;
    while (sent < kTotal) {
      const std::size_t count = std::min(piece, kTotal - sent);
      const std::size_t refused = ring->push(counting(count, sent));
      // The refused samples are the tail of the piece, so the next piece starts with the first of
      // them.
      sent += count - refused;
      piece = piece % 997 + 13;  // pieces of many sizes, across the storage's end
      if (refused > 0) std::this_thread::yield();
    }
  });
  std::size_t received = 0;
  bool in_order = true;
  while (received < kTotal) {
    const auto piece = ring->front(301);
    // The piece is checked before pop(), after which the writer may fill those places anew. A
    // mismatch is only noted, so that the loop still drains the ring and the writer can finish and
    // be joined.
    for (std::size_t i = 0; i < piece.size(); ++i)
      in_order = in_order && piece[i] == static_cast<std::uint8_t>(received + i);
    received += piece.size();
    ring->pop(piece.size());
    if (piece.empty()) std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(ring->size(), 0u);
}

}  // namespace
