// Rendering of one voice into the samples of a wave image.
#pragma once
#include <cstdint>

namespace tonegen {

struct SampleFormat {
  bool Is16Bit;
  bool Stereo;
  uint32_t Rate;  // frames per second
};

// Renders one voice (amplitude `a` percent, frequency `f` hertz, waveform
// byte `w`, 4 and above being noise) into every frame whose first byte lies
// below `DataSize`; the last frame may reach up to 3 bytes past it. With
// `Store` the voice's samples replace what the frames hold, as if they held
// silence (the first voice of a build); else the voice is added. Expects
// a > 0 and f > 0. Noise draws from the run-time generator.
void RenderVoice(uint8_t* Data, uint32_t DataSize, const SampleFormat& Format, int32_t a, int16_t f,
                 uint8_t w, bool Store);

// The frames a voice visits: those whose first byte lies in the data.
uint32_t VisitedFrames(uint32_t DataSize, uint32_t FrameSize);

// The first frame after period K of a voice with P frames per period:
// trunc(K × P), the product rounded to a 64-bit mantissa as extended precision
// rounds it, mostly worked out in integers.
class PeriodBoundaries {
 public:
  explicit PeriodBoundaries(double P);
  int64_t operator()(uint32_t K) const;

 private:
  double p_;
  uint64_t mantissa_ = 0;
  int shift_ = 0;
  bool inIntegers_ = false;
};

// A voice computes the sample change of each position within its period (or,
// for noise, of each draw) once, in a table of at most this many entries, and
// computes the rest per frame. Tests lower it to reach the per-frame path.
void SetVoiceTableLimit(uint32_t Entries);
uint32_t VoiceTableLimit();

}  // namespace tonegen
