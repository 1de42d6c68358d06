/*
 * Checks the eight partial voices: how they are stored, streamed, selected and mixed. The arrays
 * hold a voice's amplitude, waveform and frequency value, and the AMArrayData block carries them
 * as a last index followed by three 4-byte fields per voice. Beside the arrays are copies for the
 * selected voice, which SetAMLevel refreshes, clamping the amplitude as it does so. Writing a
 * voice directly or reading a block bypasses both the copies and the clamp. The last tests render
 * tones set up in these ways and compare them with a reference image.
 */
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "DefinedItems.h"
#include "ReferenceImage.h"
#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;
using PartialVoices = ToneGenTest;

// The top byte is made unsigned before the shift, since a value of 0x80 or more would otherwise be
// shifted into the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
// Frequencies are compared as bits because a NaN is unequal to itself and the two zeros are equal
// to each other as floats.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
float FloatOf(uint32_t b) { return std::bit_cast<float>(b); }

// Goes through the component's own writer for its stored item, so the tests see the bytes that
// streaming would produce.
std::vector<uint8_t> BlockOf(TToneGen& t) { return platform::testing::WriteBinaryItem(t, "AMArrayData"); }
void ReadBlock(TToneGen& t, const std::vector<uint8_t>& block) {
  platform::testing::ReadBinaryItem(t, "AMArrayData", block);
}

// A block from its 4-byte fields, little-endian.
std::vector<uint8_t> Fields(std::initializer_list<uint32_t> fields) {
  // Lowest byte first whatever the machine's own order: 7 becomes 07 00 00 00.
  std::vector<uint8_t> out;
  for (uint32_t f : fields)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(f >> (8 * i)));
  return out;
}

// The eight voices as stored, frequency values by their bits.
struct Voices {
  std::array<int16_t, 8> amplitudes;
  std::array<uint8_t, 8> waveforms;
  // Held as bits so that the defaulted comparison below is exact for NaNs as well.
  std::array<uint32_t, 8> frequencies;
  bool operator==(const Voices&) const = default;
};

Voices VoicesOf(TToneGen& t) {
  Voices v{};
  for (int i = 0; i < 8; ++i) {
    v.amplitudes[i] = A::Amplitudes(t)[i];
    v.waveforms[i] = A::Waveforms(t)[i];
    v.frequencies[i] = Bits(A::Frequencies(t)[i]);
  }
  return v;
}

// GoogleTest finds this by name and uses it when a comparison fails. The waveform is widened to
// int because a byte would print as a character.
void PrintTo(const Voices& v, std::ostream* os) {
  for (int i = 0; i < 8; ++i)
    *os << "\n  voice " << i << ": " << v.amplitudes[i] << ", " << int{v.waveforms[i]} << ", 0x" << std::hex
        << v.frequencies[i] << std::dec;
}

// Voices unlike the defaults, with voice 1 selected.
void SetDistinctVoices(TToneGen& t) {
  // Voice 1 gets amplitude 11, frequency 101 and waveform 1, a square: the values that later tests
  // expect in the copies. All amplitudes are within 0 to 100, so selecting a voice does not clamp
  // them.
  for (int v = 0; v < 8; ++v)
    t.SetAMParameter(static_cast<TTGAMLevel>(v), static_cast<int16_t>(10 + v), 100.0f + v,
                     static_cast<TTGWave>(v % 5));
  t.SetAMLevel(tgAMLevel2);
}

TEST_F(PartialVoices, ANewComponentStoresTheDefaultBlock) {
  TToneGen t;
  // The index 7, then eight records of amplitude, waveform and frequency. The last fields run from
  // 0.5 (0x3F000000) to 4.0 in steps of 0.5. That makes 4 + 8 * 12 = 100 bytes.
  const std::vector<uint8_t> expected = {
      0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F,  //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x40,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40,                          //
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x40};
  ASSERT_EQ(expected.size(), 100u);
  EXPECT_EQ(BlockOf(t), expected);
}

TEST_F(PartialVoices, TheBlockFollowsTheDesignPositionAndIsAlwaysStored) {
  TToneGen t;
  // A position of 64 is stored, while 0 counts as the default and has no data. The block comes
  // after both and has data regardless.
  t.SetDesignPosition(64, 0);
  t.SetAMParameter(tgAMLevel1, 0, 0.0f, tgSine);
  const auto items = platform::testing::DefinedItems(t);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].name, "Left");
  EXPECT_TRUE(items[0].hasData);
  EXPECT_EQ(items[1].name, "Top");
  EXPECT_FALSE(items[1].hasData);
  EXPECT_EQ(items[2].name, "AMArrayData");
  EXPECT_TRUE(items[2].binary);
  EXPECT_TRUE(items[2].hasData);
}

// Counts the moves the block's writer and reader ask of their stream.
class CountingStream final : public TMemoryStream {
 public:
  std::vector<size_t> reads, writes;
  // Logs the size asked for and not the size delivered, then lets the base class do the work.
  size_t Read(void* buffer, size_t count) override {
    reads.push_back(count);
    return TMemoryStream::Read(buffer, count);
  }
  size_t Write(const void* buffer, size_t count) override {
    writes.push_back(count);
    return TMemoryStream::Write(buffer, count);
  }
};

TEST_F(PartialVoices, TheBlockMovesInFourByteFields) {
  TToneGen t;
  CountingStream stream;
  platform::testing::BinaryItem(t, "AMArrayData").writeBinary(stream);
  // One index and eight records of three fields make 25 writes of 4 bytes.
  EXPECT_EQ(stream.writes, std::vector<size_t>(25, 4));

  // Twenty records: the reader stops after the eighth.
  std::vector<uint8_t> block = Fields({20});
  for (int i = 0; i < 20; ++i) {
    const std::vector<uint8_t> record = Fields({1, 2, Bits(3.0f)});
    block.insert(block.end(), record.begin(), record.end());
  }
  CountingStream source;
  source.WriteBuffer(block.data(), block.size());
  // Filling the stream left the position at its end, so it is rewound for the reader.
  source.SetPosition(0);
  platform::testing::BinaryItem(t, "AMArrayData").readBinary(source);
  // The index claims more voices than exist, but the reader stops after eight records: 4 + 96 =
  // 100 bytes, with the other twelve left unread.
  EXPECT_EQ(source.reads, std::vector<size_t>(25, 4));
  EXPECT_EQ(source.Position(), 100);
}

// Writes the eight voices as given, reads the block into a new component and
// checks that the voices and the block come back bit for bit.
void RoundTrip(const std::array<int16_t, 8>& amplitudes, const std::array<uint8_t, 8>& waveforms,
               const std::array<uint32_t, 8>& frequencies) {
  TToneGen written, read;
  // SetAMParameter stores values unclamped, which lets the whole range of each field through.
  for (int v = 0; v < 8; ++v)
    written.SetAMParameter(static_cast<TTGAMLevel>(v), amplitudes[v], FloatOf(frequencies[v]),
                           static_cast<TTGWave>(waveforms[v]));
  const std::vector<uint8_t> block = BlockOf(written);
  ASSERT_EQ(block.size(), 100u);
  ASSERT_EQ(U32(&block[0]), 7u);
  for (int v = 0; v < 8; ++v) {
    // An amplitude of -1 must be written as 0xFFFFFFFF, whereas a waveform of 255 stays
    // 0x000000FF.
    ASSERT_EQ(U32(&block[4 + 12 * v]), static_cast<uint32_t>(int32_t{amplitudes[v]})) << "sign-extended";
    ASSERT_EQ(U32(&block[8 + 12 * v]), waveforms[v]) << "zero-extended";
    ASSERT_EQ(U32(&block[12 + 12 * v]), frequencies[v]);
  }
  ReadBlock(read, block);
  ASSERT_EQ(VoicesOf(read), (Voices{amplitudes, waveforms, frequencies}));
  ASSERT_EQ(BlockOf(read), block);
}

TEST_F(PartialVoices, EveryAmplitudeRoundTrips) {
  const std::array<uint8_t, 8> waveforms{};
  const std::array<uint32_t, 8> frequencies{};
  // Eight neighbouring amplitudes per round, so 8192 rounds cover all 65536 values.
  for (int32_t base = -32768; base <= 32767; base += 8) {
    std::array<int16_t, 8> amplitudes;
    for (int v = 0; v < 8; ++v) amplitudes[v] = static_cast<int16_t>(base + v);
    RoundTrip(amplitudes, waveforms, frequencies);
    // A fatal assertion in RoundTrip leaves just that function, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST_F(PartialVoices, EveryWaveformByteRoundTrips) {
  const std::array<int16_t, 8> amplitudes{};
  const std::array<uint32_t, 8> frequencies{};
  for (int base = 0; base < 256; base += 8) {
    std::array<uint8_t, 8> waveforms;
    // Bytes beyond the named waveforms are included: storage has to keep them as they are.
    for (int v = 0; v < 8; ++v) waveforms[v] = static_cast<uint8_t>(base + v);
    RoundTrip(amplitudes, waveforms, frequencies);
    if (HasFatalFailure()) return;
  }
}

TEST_F(PartialVoices, EveryFloatPatternRoundTrips) {
  std::vector<uint32_t> patterns = {
      0x00000000, 0x80000000,  // zeros
      0x00000001, 0x807FFFFF,  // subnormals
      0x7F7FFFFF, 0xFF7FFFFF,  // the largest finite ones
      0x7F800000, 0xFF800000,  // infinities
      0x7FC00000, 0xFFC00000, 0x7FC0ABCD,  // quiet NaNs
      0x7F800001, 0x7FBFFFFF, 0xFF800001,  // signalling NaNs
      0xFFFFFFFF, 0x3F000000};
  // A fixed seed, so a failing pattern comes up again on the next run. The list is filled to 4096,
  // a multiple of 8, which keeps the groups of eight below within it.
  std::mt19937 random(1104);
  while (patterns.size() < 4096) patterns.push_back(static_cast<uint32_t>(random()));
  const std::array<int16_t, 8> amplitudes{};
  const std::array<uint8_t, 8> waveforms{};
  for (size_t base = 0; base < patterns.size(); base += 8) {
    std::array<uint32_t, 8> frequencies;
    for (int v = 0; v < 8; ++v) frequencies[v] = patterns[base + v];
    RoundTrip(amplitudes, waveforms, frequencies);
    if (HasFatalFailure()) return;
  }
}

// A block of odd shape read over distinct voices: the first `replaced`
// fields of the records (amplitude, waveform, frequency value per voice)
// replace what the voices held, and nothing else changes.
struct OddBlockRow {
  const char* name;
  std::vector<uint8_t> block;
  // Counts single fields and not voices: 7 means two full records and the third voice's amplitude.
  int replaced;
  // True when the block ends before the records its index promises, in which case reading must
  // throw.
  bool cutShort;
};

class OddBlocks : public ToneGenTest, public ::testing::WithParamInterface<OddBlockRow> {};

TEST_P(OddBlocks, ReplaceWhatTheyHold) {
  const OddBlockRow& row = GetParam();
  TToneGen t;
  SetDistinctVoices(t);
  Voices expected = VoicesOf(t);
  for (int k = 0; k < row.replaced; ++k) {
    // Field k sits behind the 4-byte index. For k = 6 the offset is 28, the voice is 2 and the
    // remainder 0 makes it the amplitude.
    const uint32_t field = U32(&row.block[4 + 4 * k]);
    const int v = k / 3;
    // The narrowing keeps the low 16 bits here and the low 8 below, as the component is expected
    // to do.
    if (k % 3 == 0) expected.amplitudes[v] = static_cast<int16_t>(field);
    if (k % 3 == 1) expected.waveforms[v] = static_cast<uint8_t>(field);
    if (k % 3 == 2) expected.frequencies[v] = field;
  }
  A::SetFlags(t, false, false, false);

  if (row.cutShort) {
    try {
      ReadBlock(t, row.block);
      ADD_FAILURE() << "no read error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Stream read error");
    }
  } else {
    ReadBlock(t, row.block);
  }
  // Holds after a read error too: fields read before the cut stay replaced, and there is no going
  // back to the old voices.
  EXPECT_EQ(VoicesOf(t), expected);
  // Reading a block does not mark the tone as changed.
  EXPECT_FALSE(A::ToneDirty(t));
  EXPECT_EQ(t.AMLevel(), tgAMLevel2);
  // The copies still hold voice 1 as it was when selected, even where the block replaced that
  // voice in the arrays.
  EXPECT_EQ(t.AMAmplitude(), 11);
  EXPECT_EQ(t.AMWaveform(), tgSquare);
  EXPECT_EQ(t.AMFrequency(), 101.0f);
}

// The index and the number of records are given separately, so that they can disagree. The values
// are negative amplitudes, waveforms from 200 up and negative frequencies, so none equals what
// SetDistinctVoices stored.
std::vector<uint8_t> Records(int32_t index, int records, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> out = Fields({static_cast<uint32_t>(index)});
  for (int i = 0; i < records; ++i) {
    const std::vector<uint8_t> r = Fields({static_cast<uint32_t>(-1000 - i), 200u + i, Bits(-0.25f * (i + 1))});
    out.insert(out.end(), r.begin(), r.end());
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// An index of n asks for n + 1 records, at most eight, and a negative one asks for none. So index
// 20 with nine records replaces 8 * 3 = 24 fields and ignores the ninth, while index 7 with five
// records replaces 15 and then fails. A field cut after two of its bytes changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OddBlocks,
    ::testing::Values(
        OddBlockRow{"IndexZeroWithOneRecord", Records(0, 1), 3, false},
        OddBlockRow{"IndexMinusOne", Records(-1, 8), 0, false},
        OddBlockRow{"IndexMinusOneAlone", Records(-1, 0), 0, false},
        OddBlockRow{"MostNegativeIndex", Records(INT32_MIN, 8), 0, false},
        OddBlockRow{"Index20WithNineRecords", Records(20, 9), 24, false},
        OddBlockRow{"BytesAfterTheRecords", Records(1, 2, {1, 2, 3, 4, 5, 6, 7}), 6, false},
        OddBlockRow{"Index7WithFiveRecords", Records(7, 5), 15, true},
        OddBlockRow{"CutAfterAnAmplitude", Records(7, 2, Fields({77})), 7, true},
        OddBlockRow{"CutInsideAField", Records(7, 1, {9, 9}), 3, true},
        OddBlockRow{"IndexZeroWithoutRecord", Records(0, 0), 0, true},
        OddBlockRow{"ThreeBytes", {7, 0, 0}, 0, true}, OddBlockRow{"Empty", {}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PartialVoices, WideFieldsKeepTheirLowBits) {
  TToneGen t;
  // The index 1 announces two records. The amplitude 0x12345 loses its top part and becomes
  // 0x2345, and the waveform 0x107 becomes 7.
  ReadBlock(t, Fields({1, 0x00012345, 0x00000107, Bits(1.0f), 0xFFFF8000, 0xFFFFFFFF, Bits(2.0f)}));
  EXPECT_EQ(A::Amplitudes(t)[0], 0x2345);
  EXPECT_EQ(A::Waveforms(t)[0], 7);
  EXPECT_EQ(A::Amplitudes(t)[1], -32768);
  EXPECT_EQ(A::Waveforms(t)[1], 255);
}

TEST_F(PartialVoices, SetAMParameterStoresAsGivenAndAMLevelThenClamps) {
  TToneGen t;
  t.SetAMParameter(tgAMLevel3, 150, 3.0f, tgSquare);
  EXPECT_EQ(A::Amplitudes(t)[2], 150);
  EXPECT_EQ(A::Waveforms(t)[2], tgSquare);
  EXPECT_EQ(A::Frequencies(t)[2], 3.0f);
  EXPECT_EQ(t.AMAmplitude(), 0);  // the copies are voice 0's
  EXPECT_EQ(t.AMFrequency(), 0.5f);

  // Selecting the voice clamps 150 to 100 in the copy and writes the clamped value back to the
  // array. Outside a designer no message appears.
  t.SetAMLevel(tgAMLevel3);
  EXPECT_EQ(t.AMAmplitude(), 100);
  EXPECT_EQ(A::Amplitudes(t)[2], 100);
  EXPECT_EQ(t.AMWaveform(), tgSquare);
  EXPECT_EQ(t.AMFrequency(), 3.0f);
  EXPECT_TRUE(boxes->boxes.empty());
}

TEST_F(PartialVoices, SetAMParameterLeavesTheCopiesOfTheSelectedVoice) {
  TToneGen t;
  t.SetAMParameter(tgAMLevel1, -7, 2.0f, tgNoise);
  EXPECT_EQ(t.AMAmplitude(), 0);
  EXPECT_EQ(t.AMWaveform(), tgSine);
  EXPECT_EQ(t.AMFrequency(), 0.5f);
  EXPECT_EQ(A::Amplitudes(t)[0], -7);
  // Voice 0 was selected from the start, yet selecting it again still refreshes the copies, and -7
  // is raised to 0.
  t.SetAMLevel(tgAMLevel1);
  EXPECT_EQ(t.AMAmplitude(), 0);
  EXPECT_EQ(t.AMWaveform(), tgNoise);
  EXPECT_EQ(t.AMFrequency(), 2.0f);
}

TEST_F(PartialVoices, InADesignerTheClampThroughAMLevelShowsTheRangeMessage) {
  TToneGen t;
  t.SetDesigning(true);
  // The index 5 covers six records: fifteen zero fields for voices 0 to 4, then voice 5 with an
  // amplitude far out of range.
  ReadBlock(t, Fields({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32767, 1, Bits(6.0f)}));
  // Reading does not clamp, so it shows no message either. That comes with the selection below.
  EXPECT_TRUE(boxes->boxes.empty());
  t.SetAMLevel(tgAMLevel6);
  EXPECT_EQ(t.AMAmplitude(), 100);
  EXPECT_EQ(A::Amplitudes(t)[5], 100);
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, "Value must be between 0 and 100");
}

TEST_F(PartialVoices, AVoiceOutsideTheEightChangesNoEntry) {
  // The first number past the end, the one after it and the largest a byte can hold.
  for (int voice : {8, 9, 255}) {
    TToneGen t;
    SetDistinctVoices(t);
    const Voices before = VoicesOf(t);
    const auto octaves = A::Octaves(t);
    A::SetFlags(t, false, false, false);
    t.SetAMParameter(static_cast<TTGAMLevel>(voice), 99, 9.0f, tgNoise);
    // The tone is marked as changed although no voice took the values.
    EXPECT_TRUE(A::ToneDirty(t));
    EXPECT_EQ(t.SetAMNote(static_cast<TTGAMLevel>(voice), "A"), 0.0f);
    EXPECT_EQ(VoicesOf(t), before) << voice;
    EXPECT_EQ(A::Octaves(t), octaves);
    EXPECT_EQ(t.AMAmplitude(), 11);
  }
}

// Tones set up through the voices' own operations, held against the plain
// rendering of the settings they should amount to.
struct MixRow {
  const char* name;
  // Functions and not finished objects, so components and settings are made when the test runs and
  // not while the table is set up.
  std::function<void(TToneGen&)> set;
  std::function<ToneSettings()> expected;
  // The first sample worked out by hand, a check that does not lean on the reference renderer.
  int32_t frame0;
};

class MixingThroughTheVoices : public ToneGenTest, public ::testing::WithParamInterface<MixRow> {};

TEST_P(MixingThroughTheVoices, SoundAsTheirSettings) {
  const MixRow& row = GetParam();
  TToneGen t;
  row.set(t);
  ASSERT_TRUE(t.Prepare());
  const ToneSettings s = row.expected();
  const std::vector<uint8_t> reference = ReferenceImage(s);
  // The sizes must match first, because the comparison below takes its length from the reference
  // alone.
  ASSERT_EQ(A::WaveImageSize(t), static_cast<int32_t>(reference.size()));
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), t.GetDataBuffer()));
  EXPECT_EQ(SampleAt(t.GetDataBuffer(), s, 0), row.frame0);
}

// With all frequencies at 1, the partials move in step with the main square, so frame 0 is the
// plain sum of the low levels.
ToneSettings Squares(std::array<int16_t, 8> amplitudes) {
  ToneSettings s;
  s.waveform = tgSquare;
  s.amplitudes = amplitudes;
  s.waveforms.fill(tgSquare);
  s.frequencies.fill(1.0f);
  return s;
}

// One partial at 100 leaves the main wave no share, so such a tone must equal a plain sawtooth at
// the partial's frequency.
ToneSettings MainSawtooth(int16_t frequency) {
  ToneSettings s;
  s.frequency = frequency;
  s.waveform = tgSawtooth;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, MixingThroughTheVoices,
    ::testing::Values(
        MixRow{"Main70Partial30",
               [](TToneGen& t) {
                 t.SetWaveform(tgSquare);
                 // The main wave keeps what the partials leave, here 70 per cent: 32767 * 0.7 is
                 // cut to 22936 and 32767 * 0.3 to 9830, both negative at frame 0.
                 t.SetAMParameter(tgAMLevel1, 30, 1.0f, tgSquare);
               },
               [] { return Squares({30, 0, 0, 0, 0, 0, 0, 0}); }, -22936 - 9830},
        MixRow{"Sum200HalvesThePartialsAndSilencesTheMain",
               [](TToneGen& t) {
                 t.SetWaveform(tgSquare);
                 // The amplitudes add up to 200, so each is halved: 50, 25 and 25 per cent give
                 // 16383, 8191 and 8191, and nothing is left for the main wave.
                 t.SetAMParameter(tgAMLevel1, 100, 1.0f, tgSquare);
                 t.SetAMParameter(tgAMLevel2, 50, 1.0f, tgSquare);
                 t.SetAMParameter(tgAMLevel3, 50, 1.0f, tgSquare);
               },
               [] { return Squares({100, 50, 50, 0, 0, 0, 0, 0}); }, -16383 - 8191 - 8191},
        MixRow{"Sum200FromAStoredBlock",
               [](TToneGen& t) {
                 t.SetWaveform(tgSquare);
                 // Index 2 replaces the first three voices. The remaining five are set below to
                 // match the reference settings.
                 ReadBlock(t, Fields({2, 100, tgSquare, Bits(1.0f), 50, tgSquare, Bits(1.0f), 50, tgSquare,
                                      Bits(1.0f)}));
                 for (int v = 3; v < 8; ++v) t.SetAMParameter(static_cast<TTGAMLevel>(v), 0, 1.0f, tgSquare);
               },
               [] { return Squares({100, 50, 50, 0, 0, 0, 0, 0}); }, -16383 - 8191 - 8191},
        MixRow{"ThroughTheSelectedVoice",
               [](TToneGen& t) {
                 t.SetWaveform(tgSquare);
                 // Has to come first, since the three setters after the amplitude's own act on
                 // whichever voice is selected.
                 t.SetAMLevel(tgAMLevel2);
                 t.SetAMAmplitude(30);
                 t.SetAMWaveform(tgSquare);
                 t.SetAMFrequency(1.0f);
               },
               [] {
                 ToneSettings s = Squares({0, 30, 0, 0, 0, 0, 0, 0});
                 // The voices not selected keep their defaults, a sine at steps of 0.5, with
                 // amplitude 0.
                 s.waveforms = {tgSine, tgSquare, tgSine, tgSine, tgSine, tgSine, tgSine, tgSine};
                 s.frequencies = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f};
                 return s;
               },
               -22936 - 9830},
        MixRow{"OneAndAHalfTimes441Is661",
               [](TToneGen& t) {
                 // 441 * 1.5 is 661.5, and the fraction is dropped and not rounded up.
                 t.SetFrequency(441);
                 t.SetWaveform(tgSawtooth);
                 t.SetAMParameter(tgAMLevel1, 100, 1.5f, tgSawtooth);
               },
               [] { return MainSawtooth(661); }, -32767},
        MixRow{"FourTimes20000Is20000",
               [](TToneGen& t) {
                 // Four times this is 80000, which is held to the upper limit of 20000.
                 t.SetFrequency(20000);
                 t.SetAMParameter(tgAMLevel1, 100, 4.0f, tgSawtooth);
               },
               [] { return MainSawtooth(20000); }, -32767},
        MixRow{"HalfOf25Is20",
               [](TToneGen& t) {
                 // Half of this is 12.5, which is raised to the lower limit of 20.
                 t.SetFrequency(25);
                 t.SetAMParameter(tgAMLevel1, 100, 0.5f, tgSawtooth);
               },
               [] { return MainSawtooth(20); }, -32767},
        MixRow{"AVoiceSetByNote",
               [](TToneGen& t) {
                 // Sets the amplitude and waveform first. The note after it replaces just the
                 // frequency of 0.
                 t.SetAMParameter(tgAMLevel1, 100, 0.0f, tgSawtooth);
                 t.SetAMNote(tgAMLevel1, ">A");  // 880 Hz, twice Frequency
               },
               [] { return MainSawtooth(880); }, -32767},
        MixRow{"WaveformByte7IsNoise",
               [](TToneGen& t) { t.SetAMParameter(tgAMLevel1, 40, 1.0f, static_cast<TTGWave>(7)); },
               [] {
                 // A waveform byte beyond the named ones plays as noise, so the reference uses
                 // tgNoise where the tone stored 7.
                 ToneSettings s;
                 s.amplitudes[0] = 40;
                 s.waveforms[0] = tgNoise;
                 s.frequencies[0] = 1.0f;
                 return s;
               },
               // frame 0: the main sine's 0 and the first draw, 822 of 26214, less 13106.8
               -12284},
        MixRow{"HalfAHertzTruncatesToNothing",
               [](TToneGen& t) {
                 // The value now counts as hertz and not as a multiple, so 0.5 means half a hertz.
                 t.SetAMUseMultiplier(false);
                 t.SetAMParameter(tgAMLevel1, 100, 0.5f, tgSine);
               },
               [] {
                 ToneSettings s;
                 s.useMultiplier = false;
                 s.amplitudes[0] = 100;
                 return s;
               },
               0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
