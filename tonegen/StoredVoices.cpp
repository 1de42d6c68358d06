// The partial voices set in one call, and their stored data "AMArrayData".
#include <algorithm>
#include <bit>
#include <cstdint>

#include "ToneGen.h"

namespace {

// Every field of the block is 4 bytes, little-endian.
void WriteField(TStream& Stream, uint32_t Value) {
  // Shifting the bytes out one by one fixes their order in the stream whatever the host's own
  // order is.
  const uint8_t bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
                            static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
  Stream.WriteBuffer(bytes, sizeof bytes);
}

uint32_t ReadField(TStream& Stream) {
  uint8_t bytes[4];
  Stream.ReadBuffer(bytes, sizeof bytes);
  // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
  // bit.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace

// Stores the values as given, without the percent check of SetAMAmplitude, and leaves the fields
// of the selected voice alone. A Voice without a slot changes no voice but still marks the tone as
// dirty.
void TToneGen::SetAMParameter(TTGAMLevel Voice, int16_t Amplitude, float Frequency, TTGWave Waveform) {
  if (const uint8_t v = Voice; v < PartialVoiceCount) {
    FAMFrequencies[v] = Frequency;
    FAMWaveforms[v] = Waveform;
    FAMAmplitudes[v] = Amplitude;
  }
  FToneDirty = true;
}

void TToneGen::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "AMArrayData", [this](TStream& Stream) { ReadAMArray(Stream); },
      [this](TStream& Stream) { WriteAMArray(Stream); }, true);
}

void TToneGen::WriteAMArray(TStream& Stream) {
  // The block opens with the highest index, not the count; ReadAMArray adds the 1 back.
  WriteField(Stream, PartialVoiceCount - 1);
  for (int i = 0; i < PartialVoiceCount; ++i) {
    // Sign extension lets a negative amplitude survive: -1 is written as 0xFFFFFFFF and narrows
    // back to -1.
    WriteField(Stream, static_cast<uint32_t>(int32_t{FAMAmplitudes[i]}));
    WriteField(Stream, uint8_t{FAMWaveforms[i]});
    WriteField(Stream, std::bit_cast<uint32_t>(FAMFrequencies[i]));
  }
}

void TToneGen::ReadAMArray(TStream& Stream) {
  const auto last = static_cast<int32_t>(ReadField(Stream));
  if (last < 0) return;
  // Limiting before adding 1 avoids an overflow when last is INT32_MAX. Surplus records stay
  // unread, and a shorter block leaves the remaining voices as they were.
  const int32_t records = std::min<int32_t>(last, PartialVoiceCount - 1) + 1;
  // Each field goes in as soon as it is read: a cut leaves the earlier ones.
  for (int32_t i = 0; i < records; ++i) {
    FAMAmplitudes[i] = static_cast<int16_t>(ReadField(Stream));
    FAMWaveforms[i] = static_cast<TTGWave>(ReadField(Stream) & 0xFF);
    FAMFrequencies[i] = std::bit_cast<float>(ReadField(Stream));
  }
}
