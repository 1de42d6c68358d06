// The attack-hold-decay-sustain-release pass over a finished tone.
#include <algorithm>
#include <cstring>

#include "ToneGen.h"

namespace {

// One frame's value as the envelope sees it: the left (first) sample, with
// 8-bit samples taken around 128; a new value goes into every channel.
class EnvelopeFrames {
 public:
  EnvelopeFrames(uint8_t* data, bool is16Bit, int channels)
      : data_(data), is16Bit_(is16Bit), channels_(channels), frameSize_((is16Bit ? 2 : 1) * channels) {}

  int64_t Get(int64_t frame) const {
    const uint8_t* p = data_ + frame * frameSize_;
    if (!is16Bit_) return int64_t{*p} - 128;
    // Copying avoids an aliased or misaligned 16-bit read from the byte buffer.
    int16_t s;
    std::memcpy(&s, p, sizeof s);
    return s;
  }
  void Set(int64_t frame, int64_t value) const {
    uint8_t* p = data_ + frame * frameSize_;
    for (int c = 0; c < channels_; ++c) {
      if (is16Bit_) {
        const uint16_t s = static_cast<uint16_t>(value);
        std::memcpy(p + 2 * c, &s, sizeof s);
      } else {
        p[c] = static_cast<uint8_t>(value + 128);
      }
    }
  }
  int frameSize() const { return frameSize_; }

 private:
  uint8_t* data_;
  bool is16Bit_;
  int channels_;
  int frameSize_;
};

}  // namespace

// Reshapes the samples in place, in one pass from front to back. Each phase starts where the
// previous one left pos, so the order of the blocks below is the order of the envelope.
void TToneGen::ApplyEnvelope(uint8_t* Data, int32_t DataSize, bool IsStereo) {
  const EnvelopeFrames frames(Data, FResolution == tg16Bit, IsStereo ? 2 : 1);
  const int64_t F = frames.frameSize();
  const int64_t E = DataSize / F;

  int32_t A = FAttack, H = FHold, Dc = FDecay, R = FRelease;
  const int32_t S = FSustain;
  // Shares that add up to more than 100 are scaled down. 50, 50, 50 and a release of 30 make 180:
  // the first three become 27 each, and the release takes the remaining 19, so rounding leaves no
  // gap.
  const int32_t T = A + H + Dc + R;
  if (T > 100) {
    A = A * 100 / T;
    H = H * 100 / T;
    Dc = Dc * 100 / T;
    R = 100 - A - H - Dc;
  }
  // What is left for the sustain, 0 after scaling. Attack 10, hold 5, decay 20 and release 30
  // leave 35.
  const int32_t Q = 100 - A - H - Dc - R;
  const double V = static_cast<double>(S / 100.0L);
  // Turns a percentage into frames, multiplying before dividing to keep precision. 10 percent of
  // 19200 bytes in 2-byte frames is 960.
  auto share = [&](int32_t p) { return int64_t{p} * DataSize / (F * 100); };

  int64_t pos = 0;
  // Visits frames pos..pos+n, never past E, then moves pos past them.
  auto phase = [&](int64_t n, auto reshape) {
    const int64_t last = std::min(pos + n, E);
    for (int64_t frame = pos; frame <= last; ++frame)
      frames.Set(frame, reshape(frame - pos, frames.Get(frame)));
    // Both ends, k = 0 and k = n, were visited, which makes n + 1 frames.
    pos += n + 1;
  };

  if (int64_t n = share(A); A > 0 && n >= 1) {
    // The gain climbs from 0 at k = 0 to 1 at k = n.
    const double G = static_cast<double>(1.0L / n);
    phase(n, [&](int64_t k, int64_t s) { return static_cast<int64_t>(static_cast<long double>(k * s) * G); });
  }
  if (int64_t n = share(H); H > 0 && n >= 1) {
    // The level stays, but writing it back still copies the left sample into every channel, as the
    // other phases do.
    phase(n, [](int64_t, int64_t s) { return s; });
  }
  if (int64_t n = share(Dc); Dc > 0 && n >= 1) {
    // The gain falls from 1 to S / 100: with S = 50 the last frame loses half its value.
    const double G = static_cast<double>((static_cast<long double>(100 - S) / n) / 100.0L);
    phase(n, [&](int64_t k, int64_t s) {
      return s - static_cast<int64_t>(static_cast<long double>(k * s) * G);
    });
  }
  if (Q > 0) {
    // Without a release the sustain runs to the end, so frames lost to rounding are covered too.
    const int64_t n = R == 0 ? std::max<int64_t>(E - pos, 0) : share(Q);
    phase(n, [&](int64_t, int64_t s) { return static_cast<int64_t>(static_cast<long double>(s) * V); });
  }
  // The release spans whatever frames remain rather than its own share, fading from the sustain
  // level to 0 exactly at the end.
  if (int64_t n = E - pos; R > 0 && n >= 1) {
    const double G = static_cast<double>(static_cast<long double>(V) / n);
    phase(n, [&](int64_t k, int64_t s) {
      return static_cast<int64_t>(static_cast<long double>((n - k) * s) * G);
    });
  }

  FEnvelopeDirty = false;
  FToneDirty = false;
  FEnvelopeApplied = true;
}
