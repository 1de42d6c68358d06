// A plain, frame-by-frame rendering of a wave image (no envelope), written
// straight from the sample rules, to hold the component's output against.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "ToneGen.h"

struct ToneSettings {
  int16_t frequency = 440;
  int16_t duration = 100;
  uint8_t waveform = tgSine;
  TTGResolution resolution = tg16Bit;
  TTGQuality quality = tgHiQ;
  bool stereo = false;
  bool useMultiplier = true;
  std::array<int16_t, 8> amplitudes{};
  std::array<uint8_t, 8> waveforms{};
  std::array<float, 8> frequencies{0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
};

// The whole block: header, data and tail.
std::vector<uint8_t> ReferenceImage(const ToneSettings& s);

// Puts the settings into a component (partial voices through the test access).
void ApplySettings(TToneGen& t, const ToneSettings& s);

// The 16-bit sample or the 8-bit byte of frame n's first channel.
int32_t SampleAt(const uint8_t* image, const ToneSettings& s, uint32_t n);
