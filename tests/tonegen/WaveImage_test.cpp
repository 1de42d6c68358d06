/*
 * Checks the wave image a TToneGen builds in memory: the 44-byte header, the samples, and the 32
 * bytes of silence after the data. Most tests fill a ToneSettings, let Build apply it to a fresh
 * component and copy out the block, then read header fields with U32 and U16 and samples with
 * SampleAt. Expected values are worked by hand, taken from a second build, or rendered by
 * ReferenceImage. The random seed and the voice table limit lie outside the component, so tests
 * that touch them depend on the order of setting, building and reading back.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Random.h"
#include "ReferenceImage.h"
#include "ToneGenFixture.h"
#include "Voices.h"

namespace {

using A = ToneGenTestAccess;

// Wave files store the low byte first, so the number is put together by hand and does not depend
// on the host's byte order. The top byte is widened to unsigned before its shift; as a plain int,
// a value of 0x80 or more would run into the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Returns a copy, so the bytes outlive both a later build and the component itself. A null buffer
// gives an empty vector, which the callers' size checks then report.
std::vector<uint8_t> Block(const TToneGen& t) {
  const uint8_t* p = t.GetDataBuffer();
  return p ? std::vector<uint8_t>(p, p + A::WaveImageSize(t)) : std::vector<uint8_t>{};
}

// Builds the settings in a component and returns the block.
std::vector<uint8_t> Build(const ToneSettings& s, bool withEnvelope = false) {
  TToneGen t;
  ApplySettings(t, s);
  // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and compiles only in
  // void functions. After a failed build the function still goes on to Block.
  EXPECT_TRUE(withEnvelope ? t.PrepareADSR() : t.Prepare());
  return Block(t);
}

using WaveImage = ToneGenTest;

TEST_F(WaveImage, HeaderOfTheDefaultTone) {
  const std::vector<uint8_t> expected = {
      0x52, 0x49, 0x46, 0x46, 0x24, 0x4B, 0x00, 0x00, 0x57, 0x41, 0x56, 0x45, 0x66, 0x6D, 0x74,
      0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x77, 0x01, 0x00, 0x00, 0xEE,
      0x02, 0x00, 0x02, 0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x4B, 0x00, 0x00};
  TToneGen t;
  ASSERT_TRUE(t.Prepare());
  const std::vector<uint8_t> block = Block(t);
  // 100 ms at 96000 frames a second is 9600 frames of two bytes, or 19200 bytes of data; the
  // header adds 44 and the tail 32. The length at offset 4 is 0x4B24 = 19236, the data plus the 36
  // header bytes behind that field. Neither length in the header counts the tail.
  ASSERT_EQ(block.size(), 19276u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 44), expected);

  TWaveHeader header;
  BuildWaveHeader(false, true, true, 19200, header);
  EXPECT_EQ(0, std::memcmp(&header, expected.data(), 44));
}

// dataSize is in bytes, without header and tail. The size for one channel is rounded down before
// it is doubled for stereo: 15 ms of 16-bit sound at 44100 Hz is 2 × 15 × 441 / 10 = 1323 bytes,
// so stereo has 2646. That is 661 frames of four bytes and half of another.
struct HeaderRow {
  const char* name;
  int16_t duration;
  TTGResolution resolution;
  TTGQuality quality;
  bool stereo;
  uint32_t dataSize, channels, rate, bytesPerSecond, blockAlign, bits;
};

class WaveHeaderRows : public ToneGenTest, public ::testing::WithParamInterface<HeaderRow> {};

TEST_P(WaveHeaderRows, HeaderAndBlockFollowTheSettings) {
  const HeaderRow& r = GetParam();
  ToneSettings s;
  s.duration = r.duration;
  s.resolution = r.resolution;
  s.quality = r.quality;
  s.stereo = r.stereo;
  const std::vector<uint8_t> block = Build(s);
  // 76 is the 44-byte header plus the 32-byte tail. The size is asserted first because the reads
  // below go through a raw pointer into the block.
  ASSERT_EQ(block.size(), r.dataSize + 76);
  const uint8_t* h = block.data();
  EXPECT_EQ(0, std::memcmp(h, "RIFF", 4));
  EXPECT_EQ(U32(h + 4), r.dataSize + 36);
  EXPECT_EQ(0, std::memcmp(h + 8, "WAVEfmt ", 8));
  EXPECT_EQ(U32(h + 16), 16u);
  EXPECT_EQ(U16(h + 20), 1u);
  EXPECT_EQ(U16(h + 22), r.channels);
  EXPECT_EQ(U32(h + 24), r.rate);
  EXPECT_EQ(U32(h + 28), r.bytesPerSecond);
  EXPECT_EQ(U16(h + 32), r.blockAlign);
  EXPECT_EQ(U16(h + 34), r.bits);
  EXPECT_EQ(0, std::memcmp(h + 36, "data", 4));
  EXPECT_EQ(U32(h + 40), r.dataSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WaveHeaderRows,
    ::testing::Values(
        HeaderRow{"Smallest_8bit_mono_44100_10ms", 10, tg8Bit, tgLoQ, false, 441, 1, 44100, 44100, 1, 8},
        HeaderRow{"Stereo_8bit_44100_10ms", 10, tg8Bit, tgLoQ, true, 882, 2, 44100, 88200, 2, 8},
        HeaderRow{"OddData_16bit_mono_44100_15ms", 15, tg16Bit, tgLoQ, false, 1323, 1, 44100, 88200, 2, 16},
        HeaderRow{"CutFrame_16bit_stereo_44100_15ms", 15, tg16Bit, tgLoQ, true, 2646, 2, 44100, 176400, 4, 16},
        HeaderRow{"Largest_16bit_stereo_96000_32767ms", 32767, tg16Bit, tgHiQ, true, 12582528, 2, 96000, 384000,
                  4, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// The worked samples of a 1000 Hz main voice alone at 100 %, 96000 Hz mono.
struct SampleRow {
  const char* name;
  uint8_t waveform;
  TTGResolution resolution;
  std::vector<std::pair<uint32_t, int32_t>> frames;  // frame, 16-bit sample or 8-bit byte
};

class WorkedSamples : public ToneGenTest, public ::testing::WithParamInterface<SampleRow> {};

TEST_P(WorkedSamples, ComeOutExactly) {
  const SampleRow& r = GetParam();
  ToneSettings s;
  s.frequency = 1000;
  s.waveform = r.waveform;
  s.resolution = r.resolution;
  const std::vector<uint8_t> block = Build(s);
  for (auto [frame, value] : r.frames) EXPECT_EQ(SampleAt(block.data(), s, frame), value) << "frame " << frame;
}

// One period at 1000 Hz and 96000 frames a second is 96 frames, so the square holds its low value
// for frames 0 to 47 and its high value for 48 to 95. Listing the whole period pins the exact
// frame of the jump.
std::vector<std::pair<uint32_t, int32_t>> SquareFrames(int32_t low, int32_t high) {
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (uint32_t n = 0; n < 96; ++n) out.emplace_back(n, n < 48 ? low : high);
  return out;
}

// Values are cut toward zero. Sine frame 8 is at 30 degrees: 0.5 × 32767 = 16383.5 gives 16383.
// The triangle climbs 65534 / 48 = 1365.29 a frame, so frame 1 is -31401; the sawtooth climbs
// 65534 / 96 = 682.65, so frame 1 is -32084, and it falls back at frame 96 without ever reaching
// 32767. Eight-bit samples swing 127 around 128, hence 1 to 255. The noise rows pin the exact
// sequence of random draws.
INSTANTIATE_TEST_SUITE_P(
    At1000Hz, WorkedSamples,
    ::testing::Values(
        SampleRow{"Sine16", tgSine, tg16Bit, {{0, 0}, {8, 16383}, {24, 32767}, {48, 0}, {72, -32767}}},
        SampleRow{"Sine8", tgSine, tg8Bit, {{0, 128}, {8, 191}, {24, 255}, {48, 128}, {72, 1}}},
        SampleRow{"Square16", tgSquare, tg16Bit, SquareFrames(-32767, 32767)},
        SampleRow{"Square8", tgSquare, tg8Bit, SquareFrames(1, 255)},
        SampleRow{"Triangle16",
                  tgTriangle,
                  tg16Bit,
                  {{0, -32767}, {1, -31401}, {2, -30036}, {47, 31401}, {48, 32767}, {49, 31401}, {95, -31401},
                   {96, -32767}}},
        SampleRow{"Sawtooth16", tgSawtooth, tg16Bit, {{0, -32767}, {1, -32084}, {95, 32084}, {96, -32767}}},
        SampleRow{"Noise16",
                  tgNoise,
                  tg16Bit,
                  {{0, -30711}, {1, 23661}, {2, -19491}, {3, -14882}, {4, 11249}, {5, -11882}}},
        SampleRow{"Noise8", tgNoise, tg8Bit, {{0, 9}, {1, 220}, {2, 52}, {3, 70}, {4, 172}, {5, 82}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveImage, A1000HzSineRepeatsEvery96Frames) {
  ToneSettings s;
  s.frequency = 1000;
  const std::vector<uint8_t> block = Build(s);
  // The default 100 ms hold 9600 frames, so the bound keeps the compared partner, 96 frames on,
  // inside the data and out of the silent tail.
  for (uint32_t n = 0; n + 96 < 9600; ++n) ASSERT_EQ(SampleAt(block.data(), s, n), SampleAt(block.data(), s, n + 96));
}

// A sawtooth restarts from its low value, and only there, so its starts show
// where the periods begin.
std::vector<uint32_t> PeriodStarts(const ToneSettings& s, const std::vector<uint8_t>& block, uint32_t frames) {
  // This works for a 16-bit sawtooth at full amplitude, whose low value is exactly -32767. The
  // caller keeps frames within the length of the data.
  std::vector<uint32_t> starts;
  for (uint32_t n = 0; n < frames; ++n)
    if (SampleAt(block.data(), s, n) == -32767) starts.push_back(n);
  return starts;
}

TEST_F(WaveImage, At440HzTheSixthPeriodIsOneFrameLonger) {
  ToneSettings s;
  s.waveform = tgSawtooth;
  const std::vector<uint8_t> saw = Build(s);
  const std::vector<uint32_t> starts = PeriodStarts(s, saw, 1400);
  // A period is 96000 / 440 = 218.18 frames, and each start is the multiple of it rounded down.
  // Five periods give 1090.9, so 1090; six give 1309.09, so 1309. The fractions have added up to a
  // whole frame, which makes that period 219 frames long instead of 218.
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 218, 436, 654, 872, 1090, 1309}));

  s.waveform = tgSine;
  const std::vector<uint8_t> sine = Build(s);
  EXPECT_EQ(SampleAt(sine.data(), s, 1308), 0);  // angle 2π at the end of a long period
  EXPECT_NE(SampleAt(sine.data(), s, 1307), 0);
}

TEST_F(WaveImage, At28HzTheEighthPeriodStartsAtFrame23999) {
  ToneSettings s;
  s.frequency = 28;
  s.duration = 300;
  s.waveform = tgSawtooth;
  const std::vector<uint8_t> block = Build(s);
  const std::vector<uint32_t> starts = PeriodStarts(s, block, 28000);
  ASSERT_GE(starts.size(), 8u);
  // Seven periods of 96000 / 28 frames make 24000 on paper, but the component's boundary falls one
  // frame early, and that is the behaviour to keep. Working out the starts with exact whole
  // numbers would move this one to 24000. Six periods are 20571.43 frames and round down as usual.
  EXPECT_EQ(starts[7], 23999u);
  EXPECT_EQ(starts[6], 20571u);
}

TEST_F(WaveImage, NoiseIsTheSameInEveryBuildAndLeavesTheGeneratorAsItWas) {
  ToneSettings s;
  s.waveform = tgNoise;
  rtl::SetRandSeed(0xDEADBEEF);
  TToneGen t;
  ApplySettings(t, s);
  ASSERT_TRUE(t.Prepare());
  const std::vector<uint8_t> first = Block(t);
  // The seed must read back as it was set, so a build may draw from the shared generator only if
  // it puts the seed back. The draw below then moves the generator on, and the block must still
  // equal the first one: noise may not depend on where the generator happens to stand.
  EXPECT_EQ(rtl::RandSeed(), 0xDEADBEEFu);
  rtl::Random(1000);
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(Block(t), first);
}

TEST_F(WaveImage, TheTailIsSilenceAndTheCutSampleReachesIntoIt) {
  ToneSettings s;
  s.duration = 15;
  s.quality = tgLoQ;
  s.waveform = tgSquare;
  s.frequency = 40;  // frame 661 lies in the high half of the first period
  const std::vector<uint8_t> mono = Build(s);
  // 44 + 1323 + 32. The data length is odd, so the sample of frame 661 starts on the last data
  // byte and ends on the first tail byte; silence is therefore checked from offset 1324 on. At 40
  // Hz a period is 1102.5 frames, so frame 661 is past the middle and high, which makes its bytes
  // differ from silence.
  ASSERT_EQ(mono.size(), 1399u);
  EXPECT_EQ(SampleAt(mono.data(), s, 661), 32767);  // bytes 1322 (data) and 1323 (tail)
  for (size_t i = 44 + 1324; i < mono.size(); ++i) EXPECT_EQ(mono[i], 0) << i;

  s.stereo = true;
  const std::vector<uint8_t> stereo = Build(s);
  ASSERT_EQ(stereo.size(), 2646u + 76);
  // Frame 661 starts at data offset 2644 and the data ends at 2646, so the left sample is the last
  // one inside. The right one fills offsets 2646 and 2647, and silence starts at 2648.
  const uint8_t* last = stereo.data() + 44 + 661 * 4;  // its right sample lies in the tail
  EXPECT_EQ(U16(last), 32767);
  EXPECT_EQ(U16(last + 2), 32767);
  for (size_t i = 44 + 2648; i < stereo.size(); ++i) EXPECT_EQ(stereo[i], 0) << i;

  s.resolution = tg8Bit;
  s.stereo = false;
  const std::vector<uint8_t> bytes = Build(s);
  // With one byte per sample nothing is cut: 661 bytes of data, then the tail. Silence is 128
  // here, the middle of the unsigned 8-bit range, not 0 as in 16-bit sound.
  for (size_t i = 44 + 661; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 128) << i;
}

// A partial voice takes its amplitude from the main voice even when its own frequency makes it
// silent. Both ways of building are tried, since the envelope must not bring any sound back into
// the zeros.
TEST_F(WaveImage, ASilentPartialAtFullAmplitudeLeavesPureSilence) {
  for (bool withEnvelope : {false, true}) {
    ToneSettings s;
    s.useMultiplier = false;
    s.amplitudes[0] = 100;  // its 0.5 Hz truncates to 0: skipped, and the main voice gets 0
    const std::vector<uint8_t> block = Build(s, withEnvelope);
    ASSERT_EQ(block.size(), 19276u);
    for (size_t i = 44; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
  }
}

TEST_F(WaveImage, WaveformBytesFromFourUpAreNoise) {
  ToneSettings noise;
  noise.amplitudes[0] = 40;
  noise.waveforms[0] = tgNoise;
  noise.waveform = tgNoise;
  ToneSettings seven = noise;
  seven.waveforms[0] = 7;
  seven.waveform = 200;
  const std::vector<uint8_t> expected = Build(noise);
  EXPECT_EQ(Build(seven), expected);
  ToneSettings sine = noise;
  sine.waveform = tgSine;
  sine.waveforms[0] = tgSine;
  // Guards the comparison above: if the waveform bytes had no effect at all, the two noise blocks
  // would be equal as well.
  EXPECT_NE(Build(sine), expected);
}

TEST_F(WaveImage, EightBitSumsWrapAround) {
  ToneSettings s;
  s.resolution = tg8Bit;
  s.waveform = tgSquare;
  s.amplitudes = {15, 4, 4, 4, 4, 4, 1, 1};  // the main voice gets 63
  s.waveforms.fill(tgSquare);
  const std::vector<uint8_t> block = Build(s);
  // A square's low level is 127 below the centre of 128. Taken per voice and rounded down, the
  // shares are 81 for the main voice, 20 for the 15 %, five times 6 and twice 2, together 135. 128
  // - 135 = -7, which as a byte is 249.
  EXPECT_EQ(SampleAt(block.data(), s, 0), 249);
}

struct MixRow {
  const char* name;
  std::array<int16_t, 8> amplitudes;
  int32_t frame0;  // squares on one frequency add their low values
};

class Mixing : public ToneGenTest, public ::testing::WithParamInterface<MixRow> {};

// At frame 0 all the squares are low, so the sample is simply the sum of the shares. The
// comparison with ReferenceImage covers the rest of the block.
TEST_P(Mixing, PartialsTakeTheirShareFromTheMainVoice) {
  ToneSettings s;
  s.waveform = tgSquare;
  s.amplitudes = GetParam().amplitudes;
  s.waveforms.fill(tgSquare);
  s.frequencies.fill(1.0f);
  const std::vector<uint8_t> block = Build(s);
  EXPECT_EQ(SampleAt(block.data(), s, 0), GetParam().frame0);
  EXPECT_EQ(block, ReferenceImage(s));
}

// With 30 % on a partial the main voice keeps 70 %: -22936.9 and -9830.1, each cut toward zero
// before adding. Amplitudes that sum to 200 are scaled to 50, 25 and 25 and leave nothing for the
// main voice. A partial of -20 is not played, but raises the main voice to 120 %: -39320 does not
// fit 16 bits and wraps to 26216.
INSTANTIATE_TEST_SUITE_P(
    Shares, Mixing,
    ::testing::Values(
        MixRow{"Main70_Partial30", {30, 0, 0, 0, 0, 0, 0, 0}, -22936 - 9830},
        MixRow{"Sum200_Halved_MainSilent", {100, 50, 50, 0, 0, 0, 0, 0}, -16383 - 8191 - 8191},
        MixRow{"NegativePartialMakesMainLouder", {-20, 0, 0, 0, 0, 0, 0, 0}, -39320 + 65536}),
    [](const auto& info) { return std::string(info.param.name); });

struct PartialFrequencyRow {
  const char* name;
  bool useMultiplier;
  int16_t frequency;
  float value;
  int16_t sounding;
};

class PartialFrequency : public ToneGenTest, public ::testing::WithParamInterface<PartialFrequencyRow> {};

// A partial voice alone sounds like the main voice at the frequency it gets.
TEST_P(PartialFrequency, IsTheClampedProductOrTheHertzValue) {
  const PartialFrequencyRow& r = GetParam();
  ToneSettings partial;
  partial.useMultiplier = r.useMultiplier;
  partial.frequency = r.frequency;
  partial.amplitudes[0] = 100;
  partial.frequencies[0] = r.value;
  partial.waveforms[0] = tgSawtooth;
  ToneSettings main;
  main.frequency = r.sounding;
  main.waveform = tgSawtooth;
  // An amplitude of 100 leaves the main voice nothing, so the partial is heard alone and the whole
  // blocks can be compared. Outside a designer a clamped product stays quiet, hence no message
  // box.
  EXPECT_EQ(Build(partial), Build(main));
  EXPECT_TRUE(boxes->boxes.empty());
}

// 441 × 1.5 = 661.5 is cut to 661, and 12.5 is cut to 12 and then raised to 20. 440 × 3e38 is
// beyond the range of a float yet must clamp to 20000, while an infinite multiplier silences the
// voice; the product therefore needs a wider type. Values in hertz are cut to whole numbers.
INSTANTIATE_TEST_SUITE_P(Values, PartialFrequency,
                         ::testing::Values(PartialFrequencyRow{"OneAndAHalfOf441", true, 441, 1.5f, 661},
                                           PartialFrequencyRow{"FourTimes20000", true, 20000, 4.0f, 20000},
                                           PartialFrequencyRow{"HalfOf25", true, 25, 0.5f, 20},
                                           PartialFrequencyRow{"Negative", true, 1000, -3.0f, 20},
                                           PartialFrequencyRow{"HugeFinite", true, 440, 3e38f, 20000},
                                           PartialFrequencyRow{"HertzTruncated", false, 440, 661.9f, 661}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveImage, InADesignerAClampedProductShowsTheRangeMessage) {
  TComponent form;
  form.SetDesigning(true);
  // The form is the owner and has to delete the component when it goes out of scope at the end of
  // the test; TearDown fails if an instance is still alive.
  auto* t = new TToneGen(&form);
  t->SetFrequency(25);
  A::Amplitudes(*t)[0] = 50;  // 0.5 × 25 → 12 → 20; the other products lie in range
  ASSERT_TRUE(t->Prepare());
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Value must be between 20 and 20000");
  EXPECT_EQ(boxes->boxes[0].caption, "Error");
  EXPECT_EQ(boxes->boxes[0].style, MB_ICONERROR | MB_OK);
  EXPECT_EQ(boxes->boxes[0].owner, nullptr);
}

// Only the exact 16-bit and high-quality values select the larger formats. Any other byte must
// fall back to the smaller one instead of giving a mixed or undefined layout.
TEST_F(WaveImage, OtherSettingBytesBuildAsEightBitAt44100Hz) {
  ToneSettings odd;
  odd.resolution = static_cast<TTGResolution>(5);
  odd.quality = static_cast<TTGQuality>(9);
  ToneSettings low;
  low.resolution = tg8Bit;
  low.quality = tgLoQ;
  EXPECT_EQ(Build(odd), Build(low));
}

// Cases the rules leave open: each must build without a fault, and gives what
// the component's header promises.
TEST_F(WaveImage, ATriangleWithoutAHalfPeriodHoldsItsLowLevel) {
  // 44100 / 30000 is 1.47 frames a period, and half of that rounds to no frame at all, so there is
  // no slope to compute. Frequencies in hertz are not held to 20000, which is how such a short
  // period can arise. The loop covers the 4410 frames of 100 ms.
  ToneSettings s;
  s.quality = tgLoQ;
  s.useMultiplier = false;
  s.amplitudes[0] = 100;
  s.frequencies[0] = 30000.0f;  // P < 1.5, so H = 0
  s.waveforms[0] = tgTriangle;
  const std::vector<uint8_t> block = Build(s);
  for (uint32_t n = 0; n < 4410; ++n) ASSERT_EQ(SampleAt(block.data(), s, n), -32767) << n;
  EXPECT_EQ(block, ReferenceImage(s));
}

struct UnfitRow {
  const char* name;
  bool useMultiplier;
  float value;
};

class UnfitFrequency : public ToneGenTest, public ::testing::WithParamInterface<UnfitRow> {};

// The frequency has to fit a signed 16-bit number: 32767 Hz still sounds, 32768 does not. The
// partial holds the full 100 %, so silencing it leaves a block of zeros; a voice that fell back to
// some other frequency would show at once.
TEST_P(UnfitFrequency, SilencesItsVoice) {
  ToneSettings s;
  s.useMultiplier = GetParam().useMultiplier;
  s.amplitudes[0] = 100;
  s.frequencies[0] = GetParam().value;
  const std::vector<uint8_t> block = Build(s);
  ASSERT_EQ(block.size(), 19276u);
  for (size_t i = 44; i < block.size(); ++i) ASSERT_EQ(block[i], 0) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Values, UnfitFrequency,
    ::testing::Values(UnfitRow{"HertzOf32768", false, 32768.0f}, UnfitRow{"HertzOf1e30", false, 1e30f},
                      UnfitRow{"HertzNaN", false, std::numeric_limits<float>::quiet_NaN()},
                      UnfitRow{"HertzInfinite", false, std::numeric_limits<float>::infinity()},
                      UnfitRow{"MultiplierNaN", true, std::numeric_limits<float>::quiet_NaN()},
                      UnfitRow{"MultiplierInfinite", true, std::numeric_limits<float>::infinity()},
                      UnfitRow{"MultiplierMinusInfinite", true, -std::numeric_limits<float>::infinity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveImage, AMainAmplitudeBeyond32769IsLouderAndWraps) {
  ToneSettings s;
  s.waveform = tgSquare;
  s.amplitudes = {-32768, -32768, 0, 0, 0, 0, 0, 0};  // skipped themselves; the main voice gets 65636
  const std::vector<uint8_t> block = Build(s);
  // 100 + 32768 + 32768 = 65636. Times -32767 this is about -2.15e9, just past the 32-bit range,
  // so the product is taken in 64 bits. Divided by 100 and cut it is -21506948, and its low 16
  // bits read as -11140. Going through the unsigned type keeps those low bits; converting the
  // floating value straight to 16 bits would be undefined.
  const int64_t low = static_cast<int64_t>(static_cast<double>(int64_t{65636} * -32767 / 100.0L));
  EXPECT_EQ(SampleAt(block.data(), s, 0), static_cast<int16_t>(static_cast<uint16_t>(low)));
  EXPECT_EQ(block, ReferenceImage(s));
}

// The component computes each voice's values once per position in its period
// (or per noise draw) and reuses them; the plain frame-by-frame rendering must
// give the same bytes.
struct IdentityRow {
  std::string name;
  ToneSettings settings;
};

class SameAsFrameByFrame : public ToneGenTest, public ::testing::WithParamInterface<IdentityRow> {};

TEST_P(SameAsFrameByFrame, BitForBit) {
  const ToneSettings& s = GetParam().settings;
  const std::vector<uint8_t> expected = ReferenceImage(s);
  const uint32_t saved = tonegen::VoiceTableLimit();
  // The usual limit is tried along with none and a tiny one. The limit may change how the values
  // are computed but never a byte of the result, so all three runs are held against the same
  // reference.
  for (uint32_t limit : {saved, 0u, 5u}) {
    tonegen::SetVoiceTableLimit(limit);
    const std::vector<uint8_t> got = Build(s);
    ASSERT_EQ(got.size(), expected.size());
    // Finds the first differing byte, so a failure names one position instead of printing two
    // whole blocks. The size check above keeps the index valid in both.
    size_t first = 0;
    while (first < got.size() && got[first] == expected[first]) ++first;
    EXPECT_EQ(first, got.size()) << "table limit " << limit << ": first difference at byte " << first;
  }
  tonegen::SetVoiceTableLimit(saved);

  // Checks the reference itself: both channels must carry the same sample. The bound leaves out
  // the tail and a last frame that the end of the data cuts in half.
  if (s.stereo) {
    const std::vector<uint8_t>& b = expected;
    const size_t half = s.resolution == tg16Bit ? 2 : 1;
    for (size_t at = 44; at + 2 * half <= b.size() - 32; at += 2 * half)
      ASSERT_EQ(0, std::memcmp(&b[at], &b[at + half], half)) << "frame at byte " << at;
  }
}

std::vector<IdentityRow> IdentityRows() {
  std::vector<IdentityRow> rows;
  const char* waveNames[] = {"Sine", "Square", "Triangle", "Sawtooth", "Noise"};
  struct Fmt {
    const char* name;
    TTGResolution r;
    TTGQuality q;
    bool stereo;
  };
  const Fmt formats[] = {{"16mono96k", tg16Bit, tgHiQ, false}, {"16stereo44k", tg16Bit, tgLoQ, true},
                         {"8mono44k", tg8Bit, tgLoQ, false},   {"8stereo96k", tg8Bit, tgHiQ, true},
                         {"16mono44k", tg16Bit, tgLoQ, false}, {"8mono96k", tg8Bit, tgHiQ, false}};
  const int16_t frequencies[] = {20, 28, 97, 440, 441, 1000, 3001, 11025, 19999, 20000};
  // Every waveform in every format at every frequency: 5 × 6 × 10 = 300 rows. gtest needs the
  // names to be unique and made of letters, digits and underscores, so they are built from the
  // three settings.
  for (int w = 0; w < 5; ++w)
    for (const Fmt& f : formats)
      for (int16_t hz : frequencies) {
        ToneSettings s;
        s.frequency = hz;
        s.duration = 47;  // cuts the last sample in 16-bit mono at 44100 Hz
        s.waveform = static_cast<uint8_t>(w);
        s.resolution = f.r;
        s.quality = f.q;
        s.stereo = f.stereo;
        rows.push_back({std::string(waveNames[w]) + "_" + f.name + "_" + std::to_string(hz) + "Hz", s});
      }
  // Many periods, where boundaries fall one frame early.
  for (int16_t hz : {28, 440, 19997}) {
    ToneSettings s;
    s.frequency = hz;
    s.duration = 2500;
    s.waveform = tgTriangle;
    rows.push_back({"LongTriangle_" + std::to_string(hz) + "Hz", s});
  }
  // Main-voice amplitudes, set through a partial voice that stays silent.
  for (int16_t share : {1, 37, 50, 93, 99, -250}) {
    for (int w = 0; w < 5; ++w) {
      ToneSettings s;
      s.frequency = 1234;
      s.waveform = static_cast<uint8_t>(w);
      s.useMultiplier = false;
      s.amplitudes[0] = share;  // its 0.5 Hz truncates to 0
      // Odd shares are rendered in 8 bits and even ones in 16, so both sample sizes are covered
      // without doubling the rows. The share of -250 gives a main voice of 350 %, which wraps.
      s.resolution = share % 2 ? tg8Bit : tg16Bit;
      rows.push_back({std::string("Main") + std::to_string(100 - share) + "_" + waveNames[w], s});
    }
  }
  // Mixtures: every waveform on the partial voices, two noise voices sharing
  // the generator, in-hertz voices down to 1 Hz, 8-bit wraps.
  {
    ToneSettings s;
    s.waveform = tgNoise;
    s.amplitudes = {10, 10, 10, 10, 10, 10, 10, 10};
    s.waveforms = {tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise, 9, tgSine, tgSquare};
    rows.push_back({"AllWaves_Sum80", s});
    // Each row holds its own copy of the settings, so s can be changed further for the next one.
    // Changes add up: the Sum320 row is still 8-bit stereo.
    s.resolution = tg8Bit;
    s.stereo = true;
    rows.push_back({"AllWaves_Sum80_8bitStereo", s});
    s.amplitudes = {40, 40, 40, 40, 40, 40, 40, 40};
    rows.push_back({"AllWaves_Sum320_8bitStereo", s});
  }
  {
    ToneSettings s;
    s.useMultiplier = false;
    s.quality = tgLoQ;
    // Long enough for the 1 Hz voice to finish a whole period and start the next. The amplitudes
    // add up to 100, so the main voice is silent and only the partials are compared.
    s.duration = 1500;
    s.amplitudes = {20, 20, 20, 20, 5, 5, 5, 5};
    s.waveforms = {tgSine, tgTriangle, tgSawtooth, tgSquare, tgNoise, tgSine, tgSquare, tgTriangle};
    s.frequencies = {1.0f, 3.7f, 20001.0f, 22050.0f, 100.0f, 29999.0f, 32767.0f, 7.5f};
    rows.push_back({"InHertz_1HzTo32767Hz", s});
  }
  {
    ToneSettings s;
    s.resolution = tg8Bit;
    s.waveform = tgSquare;
    s.amplitudes = {15, 4, 4, 4, 4, 4, 1, 1};
    s.waveforms.fill(tgSquare);
    rows.push_back({"EightBitWrapTo249", s});
    s.amplitudes = {3000, -500, 32767, 1, -32768, 250, 77, 9};
    s.waveforms = {tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise, tgSine, tgSquare, tgNoise};
    s.stereo = true;
    rows.push_back({"StoredAmplitudesBeyondRange_8bitStereo", s});
    s.resolution = tg16Bit;
    rows.push_back({"StoredAmplitudesBeyondRange_16bitStereo", s});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, SameAsFrameByFrame, ::testing::ValuesIn(IdentityRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
