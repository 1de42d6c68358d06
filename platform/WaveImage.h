// Checks a RIFF/WAVE PCM image held in memory and locates its sample data,
// never reading outside the given block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

struct WaveImageInfo {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;  // 8 or 16
  uint16_t blockAlign = 0;
  const uint8_t* data = nullptr;  // first sample byte
  uint32_t dataSize = 0;          // bytes of sample data
};

// `size` is how far the block may be read. For an image given without a size
// (the player's in-memory contract), pass the RIFF chunk's own extent: see
// WaveImageExtent.
std::optional<WaveImageInfo> ParseWaveImage(const void* image, size_t size);

// The number of bytes the RIFF chunk says the image spans (8 + RIFF size),
// read from its first 8 bytes; 0 when they are not "RIFF".
size_t WaveImageExtent(const void* image);

}  // namespace platform
