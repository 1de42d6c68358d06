#include "Random.h"

#include <atomic>

namespace rtl {
namespace {
// Relaxed is enough: only the thread that builds images draws.
std::atomic<uint32_t> state{0};
}  // namespace

uint32_t RandSeed() { return state.load(std::memory_order_relaxed); }

void SetRandSeed(uint32_t Seed) { state.store(Seed, std::memory_order_relaxed); }

uint32_t Random(uint32_t Range) {
  uint32_t next = NextRandState(RandSeed());
  SetRandSeed(next);
  return RandDraw(next, Range);
}

}  // namespace rtl
