#include "Voices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "Random.h"
#include "ToneGen.h"

namespace tonegen {
namespace {

constexpr long double TwoPi = 6.283185307179586477L;

std::atomic<uint32_t> tableLimit{1u << 17};

// The levels and periods of one voice. Each value is worked out with a 64-bit
// mantissa and rounded to a double where it is kept, as the samples require.
struct VoiceShape {
  uint8_t Wave;  // tgSine..tgNoise
  long double Offset;
  double Span, Low, High;
  double P;     // frames per period
  uint32_t L0;  // length of the first period
  uint32_t H;   // the frame within a period where the square goes high and the triangle turns
  double W;     // sine: angle step of the first period
  double Step;  // triangle, sawtooth
};

VoiceShape MakeShape(const SampleFormat& format, int32_t a, int16_t f, uint8_t w) {
  VoiceShape s{};
  s.Wave = std::min<uint8_t>(w, tgNoise);
  const int64_t spanProduct = int64_t{a} * (format.Is16Bit ? 65534 : 254);
  const int64_t lowProduct = int64_t{a} * (format.Is16Bit ? -32767 : -127);
  s.Span = static_cast<double>(static_cast<long double>(spanProduct) / 100.0L);
  s.Low = static_cast<double>(static_cast<long double>(lowProduct) / 100.0L);
  s.Offset = format.Is16Bit ? 0.0L : 128.0L;
  s.P = static_cast<double>(static_cast<long double>(format.Rate) / f);
  s.L0 = static_cast<uint32_t>(s.P);
  s.H = static_cast<uint32_t>(static_cast<long double>(s.P) + 0.5L) / 2;
  switch (s.Wave) {
    case tgSine:
      s.W = static_cast<double>(TwoPi / s.L0);
      break;
    case tgSquare:
      s.High = static_cast<double>(static_cast<long double>(s.Span) / 2.0L);
      break;
    case tgTriangle:
      s.Step = s.H ? static_cast<double>(static_cast<long double>(s.Span) / s.H) : 0.0;
      break;
    case tgSawtooth:
      s.Step = static_cast<double>(static_cast<long double>(s.Span) / s.L0);
      break;
    default:
      break;
  }
  return s;
}

// A sine, square, triangle or sawtooth voice walking through one period: its
// value depends only on the position, because every period restarts at
// position 0 (and the triangle and sawtooth from Low).
class PeriodicVoice {
 public:
  explicit PeriodicVoice(const VoiceShape& shape) : s_(shape), acc_(shape.Low) {}

  // The whole-number change of the sample at the current position; then one
  // position on.
  int64_t Next() {
    double x;
    switch (s_.Wave) {
      case tgSine:
        x = static_cast<double>(static_cast<int64_t>(sinl(static_cast<long double>(j_) * s_.W) / 2.0L * s_.Span));
        break;
      case tgSquare:
        x = j_ < s_.H ? s_.Low : s_.High;
        break;
      case tgTriangle:
        x = std::trunc(acc_);
        if (j_ < s_.H) {
          acc_ = static_cast<double>(static_cast<long double>(acc_) + s_.Step);
        } else {
          acc_ = static_cast<double>(static_cast<long double>(acc_) - s_.Step);
          if (acc_ < s_.Low) acc_ = s_.Low;
        }
        break;
      default:  // sawtooth
        x = std::trunc(acc_);
        acc_ = static_cast<double>(static_cast<long double>(acc_) + s_.Step);
        break;
    }
    ++j_;
    return static_cast<int64_t>(s_.Offset + x);
  }

 private:
  const VoiceShape& s_;
  uint32_t j_ = 0;
  double acc_;
};

int64_t NoiseValue(const VoiceShape& s, uint32_t draw) {
  const double x = static_cast<double>(static_cast<long double>(draw) + s.Low);
  // Adding a zero offset is exact: truncate the double itself, which spares
  // the extended-precision conversion.
  return s.Offset == 0 ? static_cast<int64_t>(x) : static_cast<int64_t>(s.Offset + x);
}

// The frames a voice visits: T is the sample type, C the channel count.
// A voice either stores its samples (the first voice of a build, over what
// would be silence) or adds its changes. Both channels always hold the same
// value, so adding to each equals copying the new left sample to the right.
template <typename T, int C>
struct Frames {
  T* data;
  uint32_t count;  // frames visited
  T silence;
  bool store;

  // What goes into a frame for the whole-number sample change t.
  T Value(int64_t t) const { return static_cast<T>(store ? t : t - silence); }
  void Put(T* frame, T value) const {
    for (int c = 0; c < C; ++c) frame[c] = store ? value : static_cast<T>(frame[c] + value);
  }
};

// Period lengths from the boundaries: period K ends before frame
// boundaryOf(K). Taking the whole number `boundary` off K × P is exact,
// so each length comes out as (K × P − trunc((K − 1) × P)) truncated.
struct PeriodClock {
  explicit PeriodClock(double p) : boundaryOf(p), boundary(boundaryOf(1)), length(static_cast<uint32_t>(boundary)) {}
  void Advance() {
    ++K;
    const int64_t next = boundaryOf(K);
    length = static_cast<uint32_t>(next - boundary);
    boundary = next;
  }
  PeriodBoundaries boundaryOf;
  uint32_t K = 1;
  int64_t boundary;
  uint32_t length;
};

template <typename T, int C>
void RenderPeriodic(const Frames<T, C>& out, const VoiceShape& s) {
  // Every period is L0 or L0 + 1 frames long: P = rate ÷ f stays at least
  // 1 ÷ 32767 from a whole number unless it is one, far beyond the rounding of K × P.
  const uint32_t cap = static_cast<uint32_t>(
      std::min<uint64_t>({uint64_t{s.L0} + 1, out.count, uint64_t{VoiceTableLimit()}}));
  // A short period is stored as one fixed-size chunk read past its end; the
  // periods after it overwrite the excess.
  constexpr size_t chunk = 64 / sizeof(T);
  std::unique_ptr<T[]> table(cap ? new (std::nothrow) T[std::max(size_t{cap} * C, chunk)]() : nullptr);
  const uint32_t tabled = table ? cap : 0;
  const size_t samples = size_t{out.count} * C;

  // The table holds what the pass puts into each position, per channel.
  PeriodicVoice atEnd(s);
  for (uint32_t j = 0; j < tabled; ++j) std::fill_n(&table[size_t{j} * C], C, out.Value(atEnd.Next()));

  PeriodClock clock(s.P);
  for (uint32_t start = 0; start < out.count;) {
    const uint32_t len = std::min(clock.length, out.count - start);
    T* dst = out.data + size_t{start} * C;
    const uint32_t fromTable = std::min(len, tabled);
    const size_t n = size_t{fromTable} * C;
    if (out.store && n > 0 && n <= chunk && fromTable == len && size_t{start} * C + chunk <= samples) {
      std::memcpy(dst, table.get(), chunk * sizeof(T));
    } else if (out.store && n > 0) {
      std::memcpy(dst, table.get(), n * sizeof(T));
    } else if (n > 0) {
      const T* src = table.get();
      for (size_t i = 0; i < n; ++i) dst[i] = static_cast<T>(dst[i] + src[i]);
    }
    if (len > fromTable) {
      PeriodicVoice rest = atEnd;  // stands at position `tabled` of a period
      for (uint32_t j = fromTable; j < len; ++j) out.Put(dst + size_t{j} * C, out.Value(rest.Next()));
    }
    start += len;
    clock.Advance();
  }
}

template <typename T, int C>
void RenderNoise(const Frames<T, C>& out, const VoiceShape& s) {
  const uint32_t range = static_cast<uint32_t>(static_cast<long double>(s.Span) + 1.0L);
  std::unique_ptr<T[]> table;
  if (range <= out.count && range <= VoiceTableLimit()) table.reset(new (std::nothrow) T[range]);

  uint32_t state = rtl::RandSeed();
  if (table) {
    for (uint32_t d = 0; d < range; ++d) table[d] = out.Value(NoiseValue(s, d));
    auto draw = [&] {
      state = rtl::NextRandState(state);
      return table[rtl::RandDraw(state, range)];
    };
    if (out.store) {
      for (uint32_t n = 0; n < out.count; ++n) std::fill_n(out.data + size_t{n} * C, C, draw());
    } else {
      for (uint32_t n = 0; n < out.count; ++n) {
        T* frame = out.data + size_t{n} * C;
        const T change = draw();
        for (int c = 0; c < C; ++c) frame[c] = static_cast<T>(frame[c] + change);
      }
    }
  } else {
    for (uint32_t n = 0; n < out.count; ++n) {
      state = rtl::NextRandState(state);
      out.Put(out.data + size_t{n} * C, out.Value(NoiseValue(s, rtl::RandDraw(state, range))));
    }
  }
  rtl::SetRandSeed(state);
}

template <typename T, int C>
void Render(uint8_t* data, uint32_t dataSize, const VoiceShape& s, T silence, bool store) {
  const Frames<T, C> out{reinterpret_cast<T*>(data), VisitedFrames(dataSize, sizeof(T) * C), silence, store};
  if (s.Wave == tgNoise)
    RenderNoise(out, s);
  else
    RenderPeriodic(out, s);
}

}  // namespace

uint32_t VisitedFrames(uint32_t DataSize, uint32_t FrameSize) {
  return static_cast<uint32_t>((uint64_t{DataSize} + FrameSize - 1) / FrameSize);
}

PeriodBoundaries::PeriodBoundaries(double P) : p_(P) {
  // P = mantissa × 2^−shift exactly, so K × P is exact in 128-bit integers.
  int exponent = 0;
  const double m = std::frexp(P, &exponent);
  shift_ = 53 - exponent;
  inIntegers_ = P > 0 && shift_ >= 1 && shift_ <= 63;
  if (inIntegers_) mantissa_ = static_cast<uint64_t>(std::ldexp(m, 53));
}

int64_t PeriodBoundaries::operator()(uint32_t K) const {
  if (inIntegers_) {
    const unsigned __int128 exact = static_cast<unsigned __int128>(K) * mantissa_;
    const uint64_t fraction = static_cast<uint64_t>(exact) & ((uint64_t{1} << shift_) - 1);
    const uint64_t gap = (uint64_t{1} << shift_) - fraction;  // to the next whole number
    // Rounding to 64 bits moves K × P by at most K × P × 2^−64.
    if (fraction == 0 || gap > static_cast<uint64_t>(exact >> 63) + 1) return static_cast<int64_t>(exact >> shift_);
  }
  return static_cast<int64_t>(static_cast<long double>(K) * p_);
}

void RenderVoice(uint8_t* Data, uint32_t DataSize, const SampleFormat& Format, int32_t a, int16_t f,
                 uint8_t w, bool Store) {
  const VoiceShape s = MakeShape(Format, a, f, w);
  if (Format.Is16Bit) {
    if (Format.Stereo)
      Render<uint16_t, 2>(Data, DataSize, s, 0, Store);
    else
      Render<uint16_t, 1>(Data, DataSize, s, 0, Store);
  } else {
    if (Format.Stereo)
      Render<uint8_t, 2>(Data, DataSize, s, 128, Store);
    else
      Render<uint8_t, 1>(Data, DataSize, s, 128, Store);
  }
}

void SetVoiceTableLimit(uint32_t Entries) { tableLimit.store(Entries, std::memory_order_relaxed); }

uint32_t VoiceTableLimit() { return tableLimit.load(std::memory_order_relaxed); }

}  // namespace tonegen
