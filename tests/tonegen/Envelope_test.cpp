/*
 * Checks how the attack, hold, decay, sustain and release settings shape a tone's samples. Some
 * tests build a whole image through PrepareADSR and read samples from it, others run the envelope
 * step directly over a buffer holding one constant level, so that the gain can be read off frame
 * by frame. The image is a 44-byte header, the sample data and a 32-byte tail. The envelope's last
 * visit lands on the frame at the data's end, which may lie partly or wholly in that tail, and
 * several checks pin down this edge.
 */
#include <cstring>
#include <string>
#include <vector>

#include "ReferenceImage.h"
#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;

// Copies the header, data and tail. The image must have been built before, since the pointer is
// read straight away.
std::vector<uint8_t> Block(const TToneGen& t) {
  const uint8_t* p = t.GetDataBuffer();
  return std::vector<uint8_t>(p, p + A::WaveImageSize(t));
}

using Envelope = ToneGenTest;

// Expected samples as pairs of frame and value, in the width's own scale: 16-bit silence is 0 and
// 8-bit silence is 128.
struct SquareRow {
  const char* name;
  TTGResolution resolution;
  std::vector<std::pair<uint32_t, int32_t>> frames;
};

class DefaultEnvelopeOnSquare : public ToneGenTest, public ::testing::WithParamInterface<SquareRow> {};

// At 96000 Hz a 1000 Hz square has 96 frames per period and starts on its low half. The attack
// takes 960 frames, so frame 1 is -32767/960, cut to -34, and frame 480 is at half gain, -16383.
TEST_P(DefaultEnvelopeOnSquare, ShapesTheWorkedFrames) {
  ToneSettings s;
  s.frequency = 1000;
  s.waveform = tgSquare;
  s.resolution = GetParam().resolution;
  TToneGen t;
  ApplySettings(t, s);
  // No Prepare call comes first: PrepareADSR has to build the tone as well as shape it.
  ASSERT_TRUE(t.PrepareADSR());
  const std::vector<uint8_t> block = Block(t);
  for (auto [frame, value] : GetParam().frames) EXPECT_EQ(SampleAt(block.data(), s, frame), value) << frame;
  const uint8_t silence = s.resolution == tg16Bit ? 0 : 128;
  // 100 ms at 96000 Hz is 9600 frames, of two bytes or one. The bytes after them must be silence.
  const size_t dataSize = s.resolution == tg16Bit ? 19200 : 9600;
  for (size_t i = 44 + dataSize; i < block.size(); ++i) EXPECT_EQ(block[i], silence) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, DefaultEnvelopeOnSquare,
    ::testing::Values(SquareRow{"Sixteen",
                                tg16Bit,
                                {{1, -34}, {480, -16383}, {960, -32766}, {3362, -16384}, {3363, -16383}, {9599, 5}}},
                      SquareRow{"Eight", tg8Bit, {{480, 65}, {960, 2}, {3362, 64}, {3363, 65}, {9599, 128}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The envelope over a tone that holds one level: frames show each phase's
// gain. 100 ms of 16-bit mono at 96000 Hz; frames past the end frame 9600
// keep the level, so any visit beyond it shows.
struct PhaseRow {
  const char* name;
  // Attack, hold, decay and release are shares of the tone's length in per cent, while sustain is
  // a level in per cent.
  int16_t attack, hold, decay, sustain, release;
  int16_t level;
  std::vector<std::pair<uint32_t, int32_t>> frames;
  // Both ends of these ranges are included.
  std::vector<std::pair<uint32_t, uint32_t>> heldAtLevel;     // frame ranges left at the level
  std::vector<std::pair<uint32_t, uint32_t>> atHalf;          // frame ranges at level × 0.5, truncated
};

class Phases : public ToneGenTest, public ::testing::WithParamInterface<PhaseRow> {};

TEST_P(Phases, FallOnTheirFrames) {
  const PhaseRow& r = GetParam();
  TToneGen t;
  t.SetAttack(r.attack);
  t.SetHold(r.hold);
  t.SetDecay(r.decay);
  t.SetSustain(r.sustain);
  t.SetRelease(r.release);
  constexpr int32_t D = 19200;
  // Sixteen frames more than the data holds, so a visit past the end frame changes a value the
  // test can see and stays inside the vector.
  std::vector<int16_t> frames(D / 2 + 16, r.level);
  A::ApplyEnvelope(t, reinterpret_cast<uint8_t*>(frames.data()), D, false);
  for (auto [frame, value] : r.frames) EXPECT_EQ(frames[frame], value) << "frame " << frame;
  for (auto [from, to] : r.heldAtLevel)
    for (uint32_t n = from; n <= to; ++n) ASSERT_EQ(frames[n], r.level) << "frame " << n;
  for (auto [from, to] : r.atHalf)
    for (uint32_t n = from; n <= to; ++n) ASSERT_EQ(frames[n], r.level / 2) << "frame " << n;
  // Applying the envelope clears both dirty flags, though no tone was built here.
  EXPECT_FALSE(A::ToneDirty(t));
  EXPECT_FALSE(A::EnvelopeDirty(t));
  EXPECT_TRUE(A::EnvelopeApplied(t));
}

// With the default shares the attack ends at 960, the hold at 1440 and the decay at 3360, and the
// ranges show each next phase beginning a few frames after that. Shares of 50, 30, 40 and 20 add
// up to 140 and are scaled down: 50 becomes 35.7, cut to 35, which is 3360 frames of attack.
INSTANTIATE_TEST_SUITE_P(
    Shares, Phases,
    ::testing::Values(
        PhaseRow{"Default", 10, 5, 20, 50, 30, 32767,
                 {{0, 0}, {959, 32732}, {960, 32766}, {1443, 32759}, {3362, 16384}, {6725, 16377}, {9600, 0},
                  {9601, 32767}},
                 {{961, 1442}},
                 {{3363, 6724}}},
        PhaseRow{"Over100_Rescaled", 50, 30, 40, 50, 20, 32767,
                 {{3359, 32757}, {5379, 32761}, {8066, 16384}, {9600, 0}},
                 {{3361, 5378}},
                 {{8067, 8067}}},
        PhaseRow{"AllZero_Sustain50", 0, 0, 0, 50, 0, -32767, {{9601, -32767}}, {}, {{0, 9600}}},
        PhaseRow{"AllZero_Sustain0", 0, 0, 0, 0, 0, 32767, {{0, 0}, {4800, 0}, {9600, 0}, {9601, 32767}}, {}, {}},
        PhaseRow{"AllZero_Sustain100", 0, 0, 0, 100, 0, 32767, {}, {{0, 9615}}, {}},
        PhaseRow{"Sustain100_DecayLeavesTheLevel", 0, 0, 50, 100, 0, 32767, {}, {{0, 9615}}, {}},
        PhaseRow{"Sustain0_ReleaseLeavesSilence", 0, 0, 0, 0, 50, 32767, {{4801, 0}, {9000, 0}, {9600, 0}}, {}, {}},
        PhaseRow{"Release0_SustainToTheEnd", 10, 5, 20, 50, 0, 32767, {{9601, 32767}}, {}, {{3363, 9600}}},
        PhaseRow{"Attack100", 100, 0, 0, 50, 0, 32767, {{0, 0}, {4800, 16383}, {9599, 32763}, {9601, 32767}}, {},
                 {}},
        PhaseRow{"DecayStopsAtTheEndFrame", 34, 33, 33, 50, 0, 32767, {{9601, 32767}, {9602, 32767}},
                 {{3265, 6434}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// 15 ms at 44100 Hz is 661.5 frames, or 1323 bytes. Frame 661 starts at byte 1322, so its second
// byte is already in the tail, and the envelope must silence both.
TEST_F(Envelope, TheLastStepFallsOnTheSampleThatStraddlesTheDataEnd) {
  ToneSettings s;
  s.duration = 15;
  s.quality = tgLoQ;
  s.waveform = tgSquare;
  s.frequency = 40;  // frame 661 is high
  TToneGen t;
  ApplySettings(t, s);
  ASSERT_TRUE(t.Prepare());
  // Without the envelope this frame is at full scale, so the zeros found later are the envelope's
  // work.
  ASSERT_EQ(SampleAt(t.GetDataBuffer(), s, 661), 32767);
  ASSERT_TRUE(t.PrepareADSR());
  const std::vector<uint8_t> block = Block(t);
  EXPECT_EQ(block[44 + 1322], 0);  // the last data byte
  EXPECT_EQ(block[44 + 1323], 0);  // the first tail byte
  EXPECT_NE(SampleAt(block.data(), s, 660), 0);
}

TEST_F(Envelope, StereoFramesEqualTheMonoOnes) {
  for (TTGResolution r : {tg16Bit, tg8Bit}) {
    ToneSettings mono;
    mono.duration = 37;
    mono.frequency = 1000;
    mono.resolution = r;
    mono.quality = tgLoQ;
    // Copied before the one change, so the two tones differ in nothing but the channel count.
    ToneSettings stereo = mono;
    stereo.stereo = true;
    TToneGen a, b;
    ApplySettings(a, mono);
    ApplySettings(b, stereo);
    ASSERT_TRUE(a.PrepareADSR());
    ASSERT_TRUE(b.PrepareADSR());
    const size_t sample = r == tg16Bit ? 2 : 1;
    // 76 is the 44-byte header and the 32-byte tail. A half frame left by the 37 ms length is
    // dropped by the division.
    const size_t frames = (A::WaveImageSize(a) - 76) / sample;
    const uint8_t* m = a.GetDataBuffer() + 44;
    const uint8_t* st = b.GetDataBuffer() + 44;
    for (size_t n = 0; n < frames; ++n) {
      ASSERT_EQ(0, std::memcmp(m + n * sample, st + 2 * n * sample, sample)) << "left " << n;
      ASSERT_EQ(0, std::memcmp(m + n * sample, st + (2 * n + 1) * sample, sample)) << "right " << n;
    }
  }
}

}  // namespace
