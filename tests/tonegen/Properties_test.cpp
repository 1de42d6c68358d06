/*
 * Checks how the tone component stores its properties: the starting values, the clamping, the
 * marks each write leaves and the builds that follow from them. A setter stores a value and may
 * set the tone or the envelope mark, but it does not build or play; a later Play, PlayADSR,
 * Prepare or PrepareADSR does the work, and the tests count it by image allocations. The AM
 * properties are copies of one selected voice out of eight, so their tests compare the copies with
 * the voice arrays behind them. Tables of lambdas let one test body serve many properties.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;
using Properties = ToneGenTest;

TEST_F(Properties, ConstructionValues) {
  TToneGen t;
  // A new component has its marks set and no image, so the first operation has to build, whichever
  // it is.
  EXPECT_TRUE(A::ToneDirty(t));
  EXPECT_TRUE(A::EnvelopeDirty(t));
  EXPECT_TRUE(A::EnvelopeApplied(t));
  EXPECT_TRUE(A::Idle(t));
  EXPECT_EQ(t.GetDataBuffer(), nullptr);
  EXPECT_EQ(A::WaveImageSize(t), 0);
  EXPECT_EQ(A::DeviceID(t), 0u);
  EXPECT_EQ(A::Octave(t), 4);
  EXPECT_EQ(t.Frequency(), 440);
  EXPECT_EQ(t.Duration(), 100);
  EXPECT_EQ(t.Waveform(), tgSine);
  EXPECT_EQ(t.Attack(), 10);
  EXPECT_EQ(t.Hold(), 5);
  EXPECT_EQ(t.Decay(), 20);
  EXPECT_EQ(t.Sustain(), 50);
  EXPECT_EQ(t.Release(), 30);
  EXPECT_TRUE(t.Async());
  EXPECT_FALSE(t.Loop());
  EXPECT_EQ(t.Resolution(), tg16Bit);
  EXPECT_EQ(t.Quality(), tgHiQ);
  EXPECT_EQ(t.LeftVolume(), 100);
  EXPECT_EQ(t.RightVolume(), 100);
  EXPECT_FALSE(t.Stereo());
  EXPECT_EQ(t.AMLevel(), tgAMLevel1);
  EXPECT_EQ(t.AMAmplitude(), 0);
  EXPECT_EQ(t.AMWaveform(), tgSine);
  EXPECT_EQ(t.AMFrequency(), 0.5f);
  EXPECT_TRUE(t.AMUseMultiplier());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(A::Amplitudes(t)[i], 0);
    EXPECT_EQ(A::Waveforms(t)[i], tgSine);
    // Voice frequencies run from 0.5 to 4.0 in steps of one half. A float holds these values
    // exactly, so they can be compared for equality.
    EXPECT_EQ(A::Frequencies(t)[i], (i + 1) / 2.0f);
    EXPECT_EQ(A::Octaves(t)[i], 4);
  }
}

struct ClampRow {
  const char* name;
  // Setter and getter are held as functions so that one row type fits every clamped property.
  std::function<void(TToneGen&, int16_t)> write;
  std::function<int16_t(const TToneGen&)> read;
  int16_t written, stored;
  const char* message;  // in a designer; null when the value is in range
};

const char* const kFrequencyRange = "Value must be between 20 and 20000";
const char* const kDurationRange = "Value must be between 10 and 32767";
const char* const kPercentRange = "Value must be between 0 and 100";

// Expands to two lambdas with a comma between them, filling both the write and the read field of a
// ClampRow. P must be a property whose setter is named Set followed by the getter's name.
#define PROPERTY(P) [](TToneGen& t, int16_t v) { t.Set##P(v); }, [](const TToneGen& t) { return t.P(); }

class Clamps : public ToneGenTest, public ::testing::WithParamInterface<ClampRow> {};

// Outside a designer an out-of-range value is corrected without a word, so the caller learns of it
// only by reading the property back.
TEST_P(Clamps, StoreTheValueInRangeSilentlyAtRunTime) {
  const ClampRow& r = GetParam();
  TToneGen t;
  r.write(t, r.written);
  EXPECT_EQ(r.read(t), r.stored);
  EXPECT_TRUE(boxes->boxes.empty());
}

// The stored value is the same as at run time; the designer mode only adds the message, and only
// when the value had to be changed.
TEST_P(Clamps, ShowTheRangeMessageInADesigner) {
  const ClampRow& r = GetParam();
  TToneGen t;
  t.SetDesigning(true);
  r.write(t, r.written);
  EXPECT_EQ(r.read(t), r.stored);
  if (!r.message) {
    EXPECT_TRUE(boxes->boxes.empty());
    return;
  }
  // An ASSERT, because the lines below index the first box and must not run when there is none.
  ASSERT_EQ(boxes->boxes.size(), 1u);
  EXPECT_EQ(boxes->boxes[0].text, r.message);
  EXPECT_EQ(boxes->boxes[0].caption, "Error");
  EXPECT_EQ(boxes->boxes[0].style, MB_ICONERROR | MB_OK);
  EXPECT_EQ(boxes->boxes[0].owner, nullptr);
}

// The rows sit on and just beyond the limits, such as 19 and 20 or 20000 and 20001, and go out to
// the ends of int16_t. Duration has no row above its upper limit, since 32767 is the largest value
// the type can hold.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Clamps,
    ::testing::Values(ClampRow{"Frequency0", PROPERTY(Frequency), 0, 20, kFrequencyRange},
                      ClampRow{"Frequency19", PROPERTY(Frequency), 19, 20, kFrequencyRange},
                      ClampRow{"FrequencyMinus1", PROPERTY(Frequency), -1, 20, kFrequencyRange},
                      ClampRow{"Frequency20", PROPERTY(Frequency), 20, 20, nullptr},
                      ClampRow{"Frequency20000", PROPERTY(Frequency), 20000, 20000, nullptr},
                      ClampRow{"Frequency20001", PROPERTY(Frequency), 20001, 20000, kFrequencyRange},
                      ClampRow{"Frequency32767", PROPERTY(Frequency), 32767, 20000, kFrequencyRange},
                      ClampRow{"Duration9", PROPERTY(Duration), 9, 10, kDurationRange},
                      ClampRow{"DurationMinus32768", PROPERTY(Duration), -32768, 10, kDurationRange},
                      ClampRow{"Duration32767", PROPERTY(Duration), 32767, 32767, nullptr},
                      ClampRow{"LeftVolume101", PROPERTY(LeftVolume), 101, 100, kPercentRange},
                      ClampRow{"LeftVolumeMinus1", PROPERTY(LeftVolume), -1, 0, kPercentRange},
                      ClampRow{"RightVolume101", PROPERTY(RightVolume), 101, 100, kPercentRange},
                      ClampRow{"RightVolume0", PROPERTY(RightVolume), 0, 0, nullptr},
                      ClampRow{"Attack101", PROPERTY(Attack), 101, 100, kPercentRange},
                      ClampRow{"HoldMinus1", PROPERTY(Hold), -1, 0, kPercentRange},
                      ClampRow{"Decay100", PROPERTY(Decay), 100, 100, nullptr},
                      ClampRow{"Sustain32767", PROPERTY(Sustain), 32767, 100, kPercentRange},
                      ClampRow{"ReleaseMinus32768", PROPERTY(Release), -32768, 0, kPercentRange},
                      ClampRow{"AMAmplitude150", PROPERTY(AMAmplitude), 150, 100, kPercentRange},
                      ClampRow{"AMAmplitudeMinus5", PROPERTY(AMAmplitude), -5, 0, kPercentRange}),
    [](const auto& info) { return std::string(info.param.name); });

// A message box holds up the setter until it is closed, and other code may look at the component
// meanwhile. The replacement service reads the marks from inside Show, which is the only moment at
// which the order can be seen.
TEST_F(Properties, TheMarkIsSetBeforeTheDesignerMessageShows) {
  struct Watching : platform::MessageBoxService {
    TToneGen* t = nullptr;
    std::vector<std::pair<bool, bool>> seen;  // tone, envelope marks while the box shows
    int Show(void*, const std::string&, const char*, UINT) override {
      seen.emplace_back(A::ToneDirty(*t), A::EnvelopeDirty(*t));
      return IDOK;
    }
  };
  auto owned = std::make_unique<Watching>();
  // Taken before the move below, which hands ownership to the platform and leaves the unique_ptr
  // empty.
  Watching* watching = owned.get();
  platform::InstallMessageBoxes(std::move(owned));
  TToneGen t;
  watching->t = &t;
  t.SetDesigning(true);
  // Construction leaves the marks set, so they are cleared to make sure that what Show sees comes
  // from the write under test.
  A::SetFlags(t, false, false, false);
  t.SetFrequency(5);
  // Removes the tone mark left by SetFrequency; otherwise the second pair would read true, true.
  A::SetFlags(t, false, false, false);
  t.SetAttack(500);
  ASSERT_EQ(watching->seen.size(), 2u);
  EXPECT_EQ(watching->seen[0], std::make_pair(true, false));
  EXPECT_EQ(watching->seen[1], std::make_pair(false, true));
}

// These setters take whatever they are given, so code that reads the values later must cope with
// numbers outside the enumerations, negative frequencies and NaN.
TEST_F(Properties, EnumerationsBooleansAndTheFrequencyValueAreStoredUnchecked) {
  TToneGen t;
  t.SetWaveform(static_cast<TTGWave>(9));
  t.SetResolution(static_cast<TTGResolution>(200));
  t.SetQuality(static_cast<TTGQuality>(7));
  t.SetAMWaveform(static_cast<TTGWave>(255));
  t.SetAMFrequency(-3.25f);
  EXPECT_EQ(t.Waveform(), 9);
  EXPECT_EQ(t.Resolution(), 200);
  EXPECT_EQ(t.Quality(), 7);
  EXPECT_EQ(t.AMWaveform(), 255);
  // Voice one is selected from construction, so the AM setters write through to index 0.
  EXPECT_EQ(A::Waveforms(t)[0], 255);
  EXPECT_EQ(t.AMFrequency(), -3.25f);
  t.SetAMFrequency(std::numeric_limits<float>::quiet_NaN());
  // NaN is not equal to itself, so EXPECT_EQ would fail here even when the value was stored.
  EXPECT_TRUE(std::isnan(A::Frequencies(t)[0]));
  EXPECT_TRUE(boxes->boxes.empty());
}

// Which marks each write sets, starting from none.
struct MarkRow {
  const char* name;
  std::function<void(TToneGen&)> write;
  // The marks expected after the write; a row with false, false says that the write needs no new
  // image.
  bool tone, envelope;
};

class Marks : public ToneGenTest, public ::testing::WithParamInterface<MarkRow> {};

TEST_P(Marks, EachWriteSetsItsOwnMark) {
  TToneGen t;
  // Needed because a new component starts with its marks set, which would hide whether the write
  // set anything.
  A::SetFlags(t, false, false, false);
  GetParam().write(t);
  EXPECT_EQ(A::ToneDirty(t), GetParam().tone);
  EXPECT_EQ(A::EnvelopeDirty(t), GetParam().envelope);
  EXPECT_FALSE(A::EnvelopeApplied(t));
  EXPECT_EQ(t.GetDataBuffer(), nullptr) << "a write never builds";
  EXPECT_TRUE(sound->Calls(platform::testing::RecordingSound::Kind::Play).empty()) << "a write never plays";
}

// Writing the value already held still marks, and so does one that gets clamped, such as a
// duration of 5. Looping, async and the volumes mark nothing, as they do not change the image. An
// invalid note marks nothing either. For a voice that does not exist the two calls differ:
// SetAMParameter sets the tone mark, SetAMNote does not.
INSTANTIATE_TEST_SUITE_P(
    Writes, Marks,
    ::testing::Values(MarkRow{"FrequencySameValue", [](TToneGen& t) { t.SetFrequency(440); }, true, false},
                      MarkRow{"Duration", [](TToneGen& t) { t.SetDuration(5); }, true, false},
                      MarkRow{"Waveform", [](TToneGen& t) { t.SetWaveform(tgSine); }, true, false},
                      MarkRow{"Resolution", [](TToneGen& t) { t.SetResolution(tg8Bit); }, true, false},
                      MarkRow{"Quality", [](TToneGen& t) { t.SetQuality(tgLoQ); }, true, false},
                      MarkRow{"Stereo", [](TToneGen& t) { t.SetStereo(false); }, true, false},
                      MarkRow{"Attack", [](TToneGen& t) { t.SetAttack(10); }, false, true},
                      MarkRow{"Hold", [](TToneGen& t) { t.SetHold(7); }, false, true},
                      MarkRow{"Decay", [](TToneGen& t) { t.SetDecay(7); }, false, true},
                      MarkRow{"Sustain", [](TToneGen& t) { t.SetSustain(7); }, false, true},
                      MarkRow{"Release", [](TToneGen& t) { t.SetRelease(700); }, false, true},
                      MarkRow{"Async", [](TToneGen& t) { t.SetAsync(false); }, false, false},
                      MarkRow{"Loop", [](TToneGen& t) { t.SetLoop(true); }, false, false},
                      MarkRow{"LeftVolume", [](TToneGen& t) { t.SetLeftVolume(3); }, false, false},
                      MarkRow{"RightVolume", [](TToneGen& t) { t.SetRightVolume(3); }, false, false},
                      MarkRow{"AMLevel", [](TToneGen& t) { t.SetAMLevel(tgAMLevel1); }, true, false},
                      MarkRow{"AMAmplitude", [](TToneGen& t) { t.SetAMAmplitude(0); }, true, false},
                      MarkRow{"AMWaveform", [](TToneGen& t) { t.SetAMWaveform(tgSine); }, true, false},
                      MarkRow{"AMFrequency", [](TToneGen& t) { t.SetAMFrequency(0.5f); }, true, false},
                      MarkRow{"AMUseMultiplier", [](TToneGen& t) { t.SetAMUseMultiplier(true); }, true, false},
                      MarkRow{"ResetAM", [](TToneGen& t) { t.ResetAM(); }, true, false},
                      MarkRow{"SetAMParameterUnchanged",
                              [](TToneGen& t) { t.SetAMParameter(tgAMLevel1, 0, 0.5f, tgSine); }, true, false},
                      MarkRow{"SetAMParameterNoSuchVoice",
                              [](TToneGen& t) { t.SetAMParameter(static_cast<TTGAMLevel>(8), 1, 1, tgSine); }, true,
                              false},
                      MarkRow{"SetNoteSameFrequency", [](TToneGen& t) { t.SetNote("A"); }, true, false},
                      MarkRow{"SetNoteInvalid", [](TToneGen& t) { t.SetNote("H"); }, false, false},
                      MarkRow{"SetAMNote", [](TToneGen& t) { t.SetAMNote(tgAMLevel2, "A"); }, true, false},
                      MarkRow{"SetAMNoteInvalid", [](TToneGen& t) { t.SetAMNote(tgAMLevel2, "O9E"); }, false, false},
                      MarkRow{"SetAMNoteNoSuchVoice",
                              [](TToneGen& t) { t.SetAMNote(static_cast<TTGAMLevel>(8), "A"); }, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// How many builds a sequence of calls runs (each build asks for one block).
struct RebuildRow {
  const char* name;
  std::vector<std::function<void(TToneGen&)>> calls;
  // Counted from construction, which asks for no block itself.
  int builds;
};

const auto kPlay = [](TToneGen& t) { t.Play(); };
const auto kPlayADSR = [](TToneGen& t) { t.PlayADSR(); };
// The result is checked inside the lambda, since the loop that runs the calls discards what they
// return.
const auto kPrepare = [](TToneGen& t) { EXPECT_TRUE(t.Prepare()); };
const auto kPrepareADSR = [](TToneGen& t) { EXPECT_TRUE(t.PrepareADSR()); };

class Rebuilds : public ToneGenTest, public ::testing::WithParamInterface<RebuildRow> {};

TEST_P(Rebuilds, FollowTheMarks) {
  TToneGen t;
  for (const auto& call : GetParam().calls) call(t);
  EXPECT_EQ(CountingImageMemory::allocations, GetParam().builds);
}

// Play builds when the tone is marked or when the image has the envelope applied, and ignores an
// envelope change: PlayAttackPlay stays at 1. PlayADSR builds after a tone or envelope write and
// after a plain image, so PlayPlayADSR needs 2. Prepare and PrepareADSR build each time, marks or
// not, hence 4 for their four calls.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Rebuilds,
    ::testing::Values(
        RebuildRow{"FirstPlay", {kPlay}, 1}, RebuildRow{"FirstPlayADSR", {kPlayADSR}, 1},
        RebuildRow{"PlayPlay", {kPlay, kPlay}, 1},
        RebuildRow{"PlaySameFrequencyPlay", {kPlay, [](TToneGen& t) { t.SetFrequency(440); }, kPlay}, 2},
        RebuildRow{"PlayAttackPlay", {kPlay, [](TToneGen& t) { t.SetAttack(40); }, kPlay}, 1},
        RebuildRow{"PlayAttackPlayADSR", {kPlay, [](TToneGen& t) { t.SetAttack(40); }, kPlayADSR}, 2},
        RebuildRow{"PlayPlayADSR", {kPlay, kPlayADSR}, 2}, RebuildRow{"PlayADSRPlay", {kPlayADSR, kPlay}, 2},
        RebuildRow{"PlayADSRPlayADSR", {kPlayADSR, kPlayADSR}, 1},
        RebuildRow{"PlayADSRAttackPlayADSR", {kPlayADSR, [](TToneGen& t) { t.SetAttack(40); }, kPlayADSR}, 2},
        RebuildRow{"PlayADSRWaveformPlayADSR", {kPlayADSR, [](TToneGen& t) { t.SetWaveform(tgSquare); }, kPlayADSR},
                   2},
        RebuildRow{"PrepareThenPlay", {kPrepare, kPlay}, 1},
        RebuildRow{"PrepareADSRThenPlayADSR", {kPrepareADSR, kPlayADSR}, 1},
        RebuildRow{"PrepareADSRThenPlay", {kPrepareADSR, kPlay}, 2},
        RebuildRow{"PrepareAlwaysBuilds", {kPrepare, kPrepare, kPrepareADSR, kPrepareADSR}, 4},
        RebuildRow{"PlainWritesDoNotRebuild",
                   {kPlay,
                    [](TToneGen& t) {
                      t.SetLoop(true);
                      t.SetAsync(false);
                      t.SetLeftVolume(20);
                      t.SetRightVolume(30);
                    },
                    kPlay, [](TToneGen& t) { t.Stop(); }, kPlay},
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// Selecting a level loads that voice into the AM properties. Voice n starts at n / 2, so level 3
// shows 1.5 and level 8 shows 4.0.
TEST_F(Properties, AMLevelRefreshesTheCopiesFromItsVoice) {
  TToneGen t;
  t.SetAMLevel(tgAMLevel3);
  EXPECT_EQ(t.AMFrequency(), 1.5f);
  t.SetAMLevel(tgAMLevel8);
  EXPECT_EQ(t.AMFrequency(), 4.0f);

  A::Amplitudes(t)[2] = 150;  // as a stored or direct setting may leave it
  A::Waveforms(t)[2] = tgSquare;
  // Selecting a level clamps the voice's amplitude as well as the copy, so 150 becomes 100 in both
  // places.
  t.SetAMLevel(tgAMLevel3);
  EXPECT_EQ(t.AMAmplitude(), 100);
  EXPECT_EQ(A::Amplitudes(t)[2], 100);
  EXPECT_EQ(t.AMWaveform(), tgSquare);
}

// Level 2 is index 1 in the arrays. Each AM setter changes the copy and that one voice, after
// clamping, and leaves the neighbours alone.
TEST_F(Properties, TheCopiesEditTheSelectedVoice) {
  TToneGen t;
  t.SetAMLevel(tgAMLevel2);
  t.SetAMAmplitude(150);
  t.SetAMWaveform(tgTriangle);
  t.SetAMFrequency(7.25f);
  EXPECT_EQ(t.AMAmplitude(), 100);
  EXPECT_EQ(A::Amplitudes(t)[1], 100);
  EXPECT_EQ(A::Waveforms(t)[1], tgTriangle);
  EXPECT_EQ(A::Frequencies(t)[1], 7.25f);
  EXPECT_EQ(A::Amplitudes(t)[0], 0);
  EXPECT_EQ(A::Frequencies(t)[0], 0.5f);
  t.SetAMAmplitude(-5);
  EXPECT_EQ(A::Amplitudes(t)[1], 0);
}

// ResetAM puts the voices back but not the properties that mirror them, so the two disagree
// afterwards: the amplitude property still reads 50 while voice one holds 0. The multiplier switch
// is not reset either.
TEST_F(Properties, ResetAMLeavesTheCopies) {
  TToneGen t;
  t.SetAMAmplitude(50);
  t.SetAMFrequency(9.0f);
  t.SetAMUseMultiplier(false);
  t.ResetAM();
  EXPECT_EQ(A::Amplitudes(t)[0], 0);
  EXPECT_EQ(A::Frequencies(t)[0], 0.5f);
  EXPECT_EQ(t.AMAmplitude(), 50);
  EXPECT_FALSE(t.AMUseMultiplier());
  // Selecting the level again, even the same one, brings the copies back in line with the voice.
  t.SetAMLevel(tgAMLevel1);
  EXPECT_EQ(t.AMAmplitude(), 0);
  EXPECT_EQ(t.AMFrequency(), 0.5f);
}

// The switch does not convert the numbers: a stored 0.5 stays 0.5 when the multiplier is turned
// off.
TEST_F(Properties, SwitchingTheMultiplierKeepsTheValues) {
  TToneGen t;
  t.SetAMUseMultiplier(false);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(A::Frequencies(t)[i], (i + 1) / 2.0f);
}

// The valid indexes are 0 to 7. With any other level selected the AM setters must not touch the
// arrays, or they would write past their end, so only the copies change.
TEST_F(Properties, ALevelBeyondTheEightVoicesChangesNoVoice) {
  TToneGen t;
  t.SetAMAmplitude(30);
  // Taken after voice one was set to 30, so the comparison below also catches a write that falls
  // back to the first voice.
  const auto amplitudes = A::Amplitudes(t);
  const auto frequencies = A::Frequencies(t);
  A::SetFlags(t, false, false, false);
  // There is no voice to load from, so the amplitude copy keeps its 30, yet the tone is still
  // marked as changed.
  t.SetAMLevel(static_cast<TTGAMLevel>(9));
  EXPECT_TRUE(A::ToneDirty(t));
  EXPECT_EQ(t.AMAmplitude(), 30);
  t.SetAMAmplitude(70);
  t.SetAMWaveform(tgNoise);
  t.SetAMFrequency(2.5f);
  EXPECT_EQ(t.AMAmplitude(), 70);
  EXPECT_EQ(A::Amplitudes(t), amplitudes);
  EXPECT_EQ(A::Frequencies(t), frequencies);
  // The tgNoise written above went no further than the copy, so each voice still has the waveform
  // it was constructed with.
  for (TTGWave w : A::Waveforms(t)) EXPECT_EQ(w, tgSine);
}

}  // namespace
