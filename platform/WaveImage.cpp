/*
 * Walks the chunks of a RIFF/WAVE block in memory until it reaches the sample data, and accepts
 * only mono or stereo PCM of 8 or 16 bits. A caller without a size first gets one from the extent
 * function, then passes it to the parser. The result points into the caller's block and copies
 * nothing, so the block must outlive it.
 */
#include "WaveImage.h"

#include <cstring>

namespace platform {
namespace {

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

size_t WaveImageExtent(const void* image) {
  if (!image) return 0;
  const auto* p = static_cast<const uint8_t*>(image);
  if (std::memcmp(p, "RIFF", 4) != 0) return 0;
  // The RIFF size leaves out the tag and the size field itself, hence the 8: a stored 36 gives 44.
  return size_t(Le32(p + 4)) + 8;
}

std::optional<WaveImageInfo> ParseWaveImage(const void* image, size_t size) {
  if (!image || size < 12) return std::nullopt;
  const auto* p = static_cast<const uint8_t*>(image);
  if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return std::nullopt;
  // The RIFF chunk may not claim more than the block holds.
  size_t end = size_t(Le32(p + 4)) + 8;
  if (end > size) end = size;

  WaveImageInfo info;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* chunk = p + pos;
    const uint32_t chunkSize = Le32(chunk + 4);
    const size_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16 || body + 16 > end) return std::nullopt;
      const uint8_t* f = p + body;
      if (Le16(f) != 1) return std::nullopt;  // PCM only
      info.channels = Le16(f + 2);
      info.sampleRate = Le32(f + 4);
      info.blockAlign = Le16(f + 12);
      info.bitsPerSample = Le16(f + 14);
      if (info.channels < 1 || info.channels > 2) return std::nullopt;
      if (info.bitsPerSample != 8 && info.bitsPerSample != 16) return std::nullopt;
      if (info.sampleRate < 1000 || info.sampleRate > 384000) return std::nullopt;
      // One frame holds a sample for each channel: 16-bit stereo must give 2 * 16 / 8 = 4 bytes.
      if (info.blockAlign != info.channels * info.bitsPerSample / 8) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The samples mean nothing without a format, so a data chunk ahead of "fmt " is refused.
      if (!haveFormat) return std::nullopt;
      // The loop condition ensures body <= end, so this subtraction cannot wrap, whereas body +
      // chunkSize could where size_t has 32 bits.
      if (chunkSize > end - body) return std::nullopt;
      info.data = p + body;
      info.dataSize = chunkSize;
      return info;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 at pos 12 has
    // its body at 20 and the next chunk at 26.
    const size_t next = body + size_t(chunkSize) + (chunkSize & 1);
    // A wrapped sum would move backwards and could loop forever.
    if (next <= pos) return std::nullopt;
    pos = next;
  }
  return std::nullopt;
}

}  // namespace platform
