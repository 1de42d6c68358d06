// The run-time library's pseudo-random generator: one 32-bit state shared by
// the whole process. Builds of the wave image draw their noise from it.
#pragma once
#include <cstdint>

namespace rtl {

uint32_t RandSeed();
void SetRandSeed(uint32_t Seed);

// The state after `State`.
constexpr uint32_t NextRandState(uint32_t State) { return State * 134775813u + 1u; }
// The draw with range `Range` that the state `State` gives: 0..Range-1.
constexpr uint32_t RandDraw(uint32_t State, uint32_t Range) {
  return static_cast<uint32_t>((static_cast<uint64_t>(Range) * State) >> 32);
}

// Advances the state and draws: 0..Range-1, or 0 for a range of 0.
uint32_t Random(uint32_t Range);

}  // namespace rtl
