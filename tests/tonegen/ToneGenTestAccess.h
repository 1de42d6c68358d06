// Reaches the component's own fields and private operations from tests.
#pragma once
#include <array>
#include <cstdint>

#include "ToneGen.h"

// Each member is static and forwards to one field or operation of the component it is given, so
// the struct holds no state and is never instantiated. It compiles only while TToneGen names it as
// a friend.
struct ToneGenTestAccess {
  static bool ToneDirty(const TToneGen& t) { return t.FToneDirty; }
  static bool EnvelopeDirty(const TToneGen& t) { return t.FEnvelopeDirty; }
  static bool EnvelopeApplied(const TToneGen& t) { return t.FEnvelopeApplied; }
  static bool Idle(const TToneGen& t) { return t.FIdle; }
  static void SetFlags(TToneGen& t, bool tone, bool envelope, bool applied) {
    t.FToneDirty = tone;
    t.FEnvelopeDirty = envelope;
    t.FEnvelopeApplied = applied;
  }
  static int32_t WaveImageSize(const TToneGen& t) { return t.FWaveImageSize; }
  static uint32_t DeviceID(const TToneGen& t) { return t.FDeviceID; }
  static int32_t Octave(const TToneGen& t) { return t.FOctave; }
  // This reference and the two below write straight into the component's arrays. No setter runs,
  // so nothing limits the value or marks the tone as changed; a test that needs particular flags
  // sets all three through SetFlags.
  static std::array<int16_t, 8>& Amplitudes(TToneGen& t) { return t.FAMAmplitudes; }
  static std::array<TTGWave, 8>& Waveforms(TToneGen& t) { return t.FAMWaveforms; }
  static std::array<float, 8>& Frequencies(TToneGen& t) { return t.FAMFrequencies; }
  static const std::array<int32_t, 8>& Octaves(const TToneGen& t) { return t.FAMOctaves; }
  static bool Generate(TToneGen& t, bool withEnvelope) { return t.Generate(withEnvelope); }
  static void ApplyEnvelope(TToneGen& t, uint8_t* data, int32_t size, bool stereo) {
    t.ApplyEnvelope(data, size, stereo);
  }
  static int16_t CheckRange(TToneGen& t, int16_t min, int16_t max, int16_t value) {
    return t.CheckRange(min, max, value);
  }
};
