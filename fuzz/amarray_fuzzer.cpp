// Any bytes as the stored partial-voice block: no crash and no read outside
// it; exactly the fields the index asks for and the block holds replace what
// the voices held, a block cut short raises the read error, the selected-voice
// copies and the tone mark stay; the voices then write a block that reads
// back to itself, and a block in the written form comes back unchanged.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DefinedItems.h"
#include "ToneGen.h"
#include "ToneGenTestAccess.h"

namespace {

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> BlockOf(TToneGen& t) { return platform::testing::WriteBinaryItem(t, "AMArrayData"); }

// Whether the block is one that the writer makes.
bool WrittenForm(const uint8_t* data, size_t size) {
  if (size != 100 || U32(data) != 7) return false;
  for (int v = 0; v < 8; ++v) {
    const uint32_t amplitude = U32(data + 4 + 12 * v);
    if (static_cast<uint32_t>(int32_t{static_cast<int16_t>(amplitude)}) != amplitude) return false;
    if (U32(data + 8 + 12 * v) > 255) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TToneGen t;
  for (int v = 0; v < 8; ++v)
    t.SetAMParameter(static_cast<TTGAMLevel>(v), static_cast<int16_t>(0x1111 * (v + 1)),
                     std::bit_cast<float>(0x7F800001u + v), static_cast<TTGWave>(0xA0 + v));
  t.SetAMLevel(tgAMLevel3);
  ToneGenTestAccess::SetFlags(t, false, false, false);
  const int16_t amplitude = t.AMAmplitude();
  const TTGWave waveform = t.AMWaveform();
  const uint32_t frequency = std::bit_cast<uint32_t>(t.AMFrequency());
  const std::vector<uint8_t> before = BlockOf(t);

  // What the block should do to the written form of the voices.
  std::vector<uint8_t> expected = before;
  bool cutShort = size < 4;
  if (!cutShort) {
    const auto last = static_cast<int32_t>(U32(data));
    const size_t wanted = last < 0 ? 0 : 3 * (static_cast<size_t>(std::min(last, 7)) + 1);
    const size_t held = (size - 4) / 4;
    cutShort = held < wanted;
    for (size_t k = 0; k < std::min(wanted, held); ++k) {
      uint32_t field = U32(data + 4 + 4 * k);
      if (k % 3 == 0) field = static_cast<uint32_t>(int32_t{static_cast<int16_t>(field)});
      if (k % 3 == 1) field &= 0xFF;
      Put32(expected, 4 + 4 * k, field);
    }
  }

  bool raised = false;
  try {
    platform::testing::ReadBinaryItem(t, "AMArrayData", std::vector<uint8_t>(data, data + size));
  } catch (const EReadError&) {
    raised = true;
  }
  const std::vector<uint8_t> after = BlockOf(t);
  if (raised != cutShort || after != expected) __builtin_trap();
  if (t.AMAmplitude() != amplitude || t.AMWaveform() != waveform ||
      std::bit_cast<uint32_t>(t.AMFrequency()) != frequency || ToneGenTestAccess::ToneDirty(t))
    __builtin_trap();
  if (WrittenForm(data, size) && !std::equal(after.begin(), after.end(), data)) __builtin_trap();

  TToneGen again;
  platform::testing::ReadBinaryItem(again, "AMArrayData", after);
  if (BlockOf(again) != after) __builtin_trap();
  return 0;
}
