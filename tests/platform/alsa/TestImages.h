// Wave images for the sound backend's tests, and the output the backend must
// make of them, computed here on their own terms rather than through the
// backend's code.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace alsatest {

struct Format {
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
};

// A RIFF/WAVE PCM image laid out as the tone component lays out its own: a
// 44-byte header, the samples, then `tail` bytes outside the RIFF chunk.
// `samples` are raw values: 0..255 for 8 bits, -32768..32767 for 16.
// `extraBytes` appends that many bytes of a further sample, so that the data
// ends inside a frame.
inline std::vector<uint8_t> MakeImage(Format f, const std::vector<int>& samples, size_t tail = 32,
                                      size_t extraBytes = 0) {
  const uint32_t bytes = f.bits / 8;
  const uint32_t dataSize = uint32_t(samples.size() * bytes + extraBytes);
  std::vector<uint8_t> image(44 + dataSize + tail, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint32_t v) {
    image[at] = uint8_t(v);
    image[at + 1] = uint8_t(v >> 8);
  };
  std::memcpy(&image[0], "RIFF", 4);
  put32(4, 36 + dataSize);
  std::memcpy(&image[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, f.channels);
  put32(24, f.rate);
  put32(28, f.rate * f.channels * bytes);
  put16(32, f.channels * bytes);
  put16(34, f.bits);
  std::memcpy(&image[36], "data", 4);
  put32(40, dataSize);
  size_t at = 44;
  for (int s : samples) {
    if (bytes == 1) {
      image[at++] = uint8_t(s);
    } else {
      put16(at, uint16_t(int16_t(s)));
      at += 2;
    }
  }
  for (size_t i = 0; i < extraBytes; ++i) image[at++] = 0x5A;
  return image;
}

// `frames` frames of values spread over the whole range of the sample width
// (a fixed pseudo-random sequence), so that every bit of the conversion shows.
inline std::vector<int> SpreadSamples(Format f, size_t frames, uint32_t seed = 12345) {
  std::vector<int> out(frames * f.channels);
  uint32_t state = seed;
  for (int& s : out) {
    state = state * 1664525u + 1013904223u;
    const uint32_t top = state >> 16;
    s = f.bits == 8 ? int(top & 0xFF) : int(int16_t(uint16_t(top)));
  }
  // The extremes always appear.
  if (out.size() >= 2) {
    out[0] = f.bits == 8 ? 0 : -32768;
    out[1] = f.bits == 8 ? 255 : 32767;
  }
  return out;
}

// A sine of `frames` frames at `hz`, the same on every channel.
inline std::vector<int> Sine(Format f, size_t frames, double hz, double amplitude) {
  std::vector<int> out;
  out.reserve(frames * f.channels);
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * double(i) / f.rate);
    const int s = f.bits == 8 ? int(std::lround(128 + v / 256)) : int(std::lround(v));
    for (int c = 0; c < f.channels; ++c) out.push_back(s);
  }
  return out;
}

// The interleaved stereo 16-bit frames the backend must write for an image
// at a volume word (left gain in the low word, right in the high word): each
// whole frame's samples widened to 16 bits, a mono sample on both sides,
// each side times its gain / 65535, truncated toward zero.
inline std::vector<int16_t> ExpectedOutput(const std::vector<uint8_t>& image, uint32_t volume) {
  const uint16_t channels = uint16_t(image[22] | image[23] << 8);
  const uint16_t bits = uint16_t(image[34] | image[35] << 8);
  const uint32_t dataSize =
      uint32_t(image[40] | image[41] << 8 | image[42] << 16 | image[43] << 24);
  const size_t frameBytes = size_t(channels) * bits / 8;
  const size_t frames = dataSize / frameBytes;
  const long long gain[2] = {volume & 0xFFFF, volume >> 16};
  std::vector<int16_t> out;
  out.reserve(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    for (int side = 0; side < 2; ++side) {
      const size_t at = 44 + i * frameBytes + size_t(channels == 2 ? side : 0) * (bits / 8);
      const long long wide = bits == 8
                                 ? (static_cast<long long>(image[at]) - 128) * 256
                                 : static_cast<long long>(int16_t(image[at] | image[at + 1] << 8));
      out.push_back(int16_t(wide * gain[side] / 65535));
    }
  }
  return out;
}

}  // namespace alsatest
