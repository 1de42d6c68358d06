/*
 * Checks which player and volume calls the tone component makes, using a recording sound device
 * and an image allocator that counts requests and can refuse them. A typical test sets properties,
 * clears the record, runs an operation and compares the calls left in it. The idle mark links many
 * of the tests: it decides whether a volume setter writes to the device at once or only stores its
 * value for a later operation. The saved device volume and the instance count are shared between
 * instances: outside a designer the first instance saves the volume and the last one restores it.
 */
#include <memory>
#include <string>
#include <vector>

#include "Random.h"
#include "ToneGenFixture.h"

namespace {

using A = ToneGenTestAccess;
using Kind = platform::testing::RecordingSound::Kind;
using Call = platform::testing::RecordingSound::Call;
using Playback = ToneGenTest;

// The player calls in order: null for a stop, else the flags of a start.
std::vector<std::string> PlayerCalls(const platform::testing::RecordingSound& s) {
  // A null sound with nonzero flags is written as "stop?", so it cannot pass for an expected
  // "stop".
  std::vector<std::string> out;
  for (const Call& c : s.Calls(Kind::Play))
    out.push_back(c.sound ? "start " + std::to_string(c.flags) : c.flags == 0 ? "stop" : "stop?");
  return out;
}

struct FlagRow {
  const char* name;
  bool loop, async;
  DWORD flags;
  // True just for a synchronous single play, whose start returns when the sound is over. A loop or
  // an async sound leaves the component marked as playing.
  bool idleAfter;
};

class PlayerFlags : public ToneGenTest, public ::testing::WithParamInterface<FlagRow> {};

TEST_P(PlayerFlags, FollowLoopAndAsync) {
  const FlagRow& r = GetParam();
  TToneGen t;
  t.SetLoop(r.loop);
  t.SetAsync(r.async);
  // Construction has already read and set the device volume. Clearing here leaves only the calls
  // of Play, which the count of four below relies on.
  sound->Clear();
  t.Play();
  // The build stops the player, then the start stops it again and sets the volume.
  EXPECT_EQ(PlayerCalls(*sound), (std::vector<std::string>{"stop", "stop", "start " + std::to_string(r.flags)}));
  const std::vector<Call> plays = sound->Calls(Kind::Play);
  EXPECT_EQ(plays.back().sound, t.GetDataBuffer());
  // The default tone lasts 100 ms: 9600 two-byte mono samples at 96000 per second make 19200
  // bytes, after a 44-byte header.
  ASSERT_EQ(plays.back().image.size(), 19200u + 44);
  EXPECT_EQ(std::vector<uint8_t>(plays.back().image.begin(), plays.back().image.begin() + 4),
            (std::vector<uint8_t>{'R', 'I', 'F', 'F'}));
  EXPECT_EQ(A::Idle(t), r.idleAfter);
  ASSERT_EQ(sound->calls.size(), 4u);
  EXPECT_EQ(sound->calls[2].kind, Kind::SetVolume);  // after the stop, before the start
}

// Each start carries 4, async adds 1 and loop adds 8. Loop brings the 1 with it even when async is
// off, so LoopOnly expects 8 + 4 + 1 = 13, the same as LoopAsync.
INSTANTIATE_TEST_SUITE_P(Pairs, PlayerFlags,
                         ::testing::Values(FlagRow{"LoopAsync", true, true, 13, false},
                                           FlagRow{"LoopOnly_StillLoopsAndReturns", true, false, 13, false},
                                           FlagRow{"AsyncOnce", false, true, 5, false},
                                           FlagRow{"Synchronous", false, false, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no tone change marked, Play skips the build and with it the build's own stop, so a single
// stop comes before the start. The volume is still written.
TEST_F(Playback, ReplayingAnUnchangedToneStartsTheSameImageWithoutABuild) {
  TToneGen t;
  t.Play();
  const uint8_t* image = t.GetDataBuffer();
  sound->Clear();
  t.Play();
  EXPECT_EQ(PlayerCalls(*sound), (std::vector<std::string>{"stop", "start 5"}));
  EXPECT_EQ(sound->Calls(Kind::Play).back().sound, image);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF}));
  EXPECT_EQ(CountingImageMemory::allocations, 1);
}

// Stop sets the idle mark but does not release the image, so a later Play can start it again
// without a build.
TEST_F(Playback, StopStopsThePlayerAndKeepsTheImage) {
  TToneGen t;
  t.SetLoop(true);
  t.Play();
  EXPECT_TRUE(sound->playing);
  const uint8_t* image = t.GetDataBuffer();
  t.Stop();
  EXPECT_FALSE(sound->playing);
  EXPECT_TRUE(A::Idle(t));
  EXPECT_EQ(t.GetDataBuffer(), image);
}

struct FailedFlagsRow {
  const char* name;
  // The marks in force before the build; the same three values are expected after it fails.
  bool tone, envelope, applied;
};

class FailedAllocation : public ToneGenTest, public ::testing::WithParamInterface<FailedFlagsRow> {};

TEST_P(FailedAllocation, LeavesNoImageTheFlagsAsTheyWereAndPlaysNothing) {
  const FailedFlagsRow& r = GetParam();
  TToneGen t;
  // A build that succeeds first gives the failing one an old image to lose. Without it the null
  // pointer and the zero size below would hold from construction.
  ASSERT_TRUE(t.Prepare());
  // Set after Prepare, because a successful build changes the marks itself.
  A::SetFlags(t, r.tone, r.envelope, r.applied);
  CountingImageMemory::refuse = true;
  // 777 differs from the 1 expected at the end, so the 1 shows that the failed build had already
  // reseeded the generator.
  rtl::SetRandSeed(777);
  EXPECT_FALSE(A::Generate(t, r.envelope));
  EXPECT_EQ(t.GetDataBuffer(), nullptr);
  EXPECT_EQ(A::WaveImageSize(t), 0);
  EXPECT_EQ(A::ToneDirty(t), r.tone);
  EXPECT_EQ(A::EnvelopeDirty(t), r.envelope);
  EXPECT_EQ(A::EnvelopeApplied(t), r.applied);
  EXPECT_EQ(rtl::RandSeed(), 1u) << "only a build that succeeds puts the generator back";
}

INSTANTIATE_TEST_SUITE_P(Flags, FailedAllocation,
                         ::testing::Values(FailedFlagsRow{"AllClear", false, false, false},
                                           FailedFlagsRow{"ToneOnly", true, false, false},
                                           FailedFlagsRow{"EnvelopeAndApplied", false, true, true},
                                           FailedFlagsRow{"AllSet", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused build does not cut Play short: it still stops the player twice, writes the volume and
// leaves the idle mark off, but starts nothing. The tone mark stays set, which makes the next Play
// build again.
TEST_F(Playback, AfterAFailedBuildPlayStartsNothingAndTheNextPlayBuildsAgain) {
  TToneGen t;
  t.SetLoop(true);
  CountingImageMemory::refuse = true;
  EXPECT_FALSE(t.Prepare());
  EXPECT_FALSE(t.PrepareADSR());
  sound->Clear();
  t.Play();
  EXPECT_EQ(PlayerCalls(*sound), (std::vector<std::string>{"stop", "stop"}));
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF}));
  EXPECT_FALSE(A::Idle(t)) << "as if the sound had started";
  EXPECT_TRUE(A::ToneDirty(t));

  CountingImageMemory::refuse = false;
  sound->Clear();
  t.Play();
  EXPECT_NE(t.GetDataBuffer(), nullptr);
  EXPECT_EQ(PlayerCalls(*sound), (std::vector<std::string>{"stop", "stop", "start 13"}));
  // Refused requests count too: Prepare, PrepareADSR and the first Play account for three, and the
  // last Play for the fourth.
  EXPECT_EQ(CountingImageMemory::allocations, 4);
}

// The loop is still reading the old image when the new build begins, so the sound has to stop
// before that memory goes. A refused build does not fall back on the old image.
TEST_F(Playback, ABuildThatFailsReleasesTheOldImageAfterStoppingTheSound) {
  TToneGen t;
  t.SetLoop(true);
  t.Play();
  ASSERT_TRUE(sound->playing);
  CountingImageMemory::refuse = true;
  // Marks the tone as changed; otherwise Play would start the existing image again and ask for no
  // memory.
  t.SetFrequency(1000);
  t.Play();
  EXPECT_FALSE(sound->playing);
  EXPECT_EQ(t.GetDataBuffer(), nullptr);
}

struct WordRow {
  const char* name;
  int16_t left, right;
  DWORD word;
};

class VolumeWords : public ToneGenTest, public ::testing::WithParamInterface<WordRow> {};

TEST_P(VolumeWords, LeftInTheLowWordRightInTheHigh) {
  TToneGen t;
  t.SetLeftVolume(GetParam().left);
  t.SetRightVolume(GetParam().right);
  sound->Clear();
  // Writes the stored volumes to the device whether or not the component is idle, and makes no
  // other call.
  t.PresetVolume();
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{GetParam().word}));
  EXPECT_EQ(sound->calls.size(), 1u);
}

// Each percentage is scaled to 65535 and cut to a whole number: 50 gives 32767 (0x7FFF) and 1
// gives 655. Left50Right100 is therefore 0xFFFF in the high word and 0x7FFF in the low one.
INSTANTIATE_TEST_SUITE_P(Percentages, VolumeWords,
                         ::testing::Values(WordRow{"Full", 100, 100, 0xFFFFFFFF},
                                           WordRow{"Left50Right100", 50, 100, 0xFFFF7FFF},
                                           WordRow{"Left1Right0", 1, 0, 655}, WordRow{"Silent", 0, 0, 0},
                                           WordRow{"Left0Right50", 0, 50, 32767u << 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, VolumeWritesReachTheDeviceOnlyWhileIdleOrLoading) {
  TToneGen t;
  sound->Clear();
  t.SetLeftVolume(50);  // idle since construction
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF7FFF}));

  t.SetLoop(true);
  t.Play();
  sound->Clear();
  t.SetRightVolume(0);
  EXPECT_TRUE(sound->VolumeWrites().empty()) << "a looping sound plays";
  // The right volume held back above arrives with this Play: 0 in the high word, beside the left
  // volume of 50 in the low one.
  t.Play();
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0x00007FFF}));

  sound->Clear();
  // The loop has not been stopped, so the next write gets through because of loading alone.
  t.BeginLoading();
  t.SetRightVolume(100);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF7FFF})) << "loading";
  t.Loaded();

  t.Stop();
  sound->Clear();
  t.SetLeftVolume(100);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF})) << "after Stop";
}

// An async start leaves the idle mark off and nothing sets it when the sound ends, so the setters
// only store their values until Stop.
TEST_F(Playback, AfterAnAsyncSoundEndsByItselfOnlyTheOperationsWriteTheVolume) {
  TToneGen t;
  t.Play();  // async, once; the sound ends by itself, the component is not told
  sound->Clear();
  t.SetLeftVolume(0);
  EXPECT_TRUE(sound->VolumeWrites().empty());
  t.PresetVolume();
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF0000}));
  t.SetRightVolume(0);
  t.Prepare();
  t.SetLeftVolume(100);
  t.PrepareADSR();
  t.SetRightVolume(50);
  t.PlayADSR();
  // One write for each operation and none for the setters between them: PresetVolume has left 0
  // and right 100, Prepare 0 and 0, PrepareADSR 100 and 0, PlayADSR 100 and 50.
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF0000, 0, 0xFFFF, 0x7FFFFFFF}));
  t.Stop();
  sound->Clear();
  t.SetRightVolume(100);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF}));
}

TEST_F(Playback, ASynchronousSoundLeavesTheComponentIdle) {
  TToneGen t;
  t.SetAsync(false);
  t.Play();
  sound->Clear();
  t.SetLeftVolume(0);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF0000}));
}

struct DeviceRow {
  const char* name;
  bool capsFail, readFails;
  DWORD support, deviceVolume, saved;
};

class SavedVolume : public ToneGenTest, public ::testing::WithParamInterface<DeviceRow> {};

// The first instance asks for the capabilities, reads the volume and only then sets its own.
// Setting first would save the component's volume in place of the one it found.
TEST_P(SavedVolume, IsTheDeviceVolumeAsRead) {
  const DeviceRow& r = GetParam();
  // The device has to be arranged before the component exists, because the constructor reads it.
  sound->capsFail = r.capsFail;
  sound->volumeReadFails = r.readFails;
  sound->support = r.support;
  sound->deviceVolume = r.deviceVolume;
  {
    TToneGen t;
    EXPECT_EQ(TToneGen::GetSavedVolume(), r.saved);
    std::vector<Kind> kinds;
    for (const Call& c : sound->calls) {
      kinds.push_back(c.kind);
      EXPECT_EQ(c.device, 0u);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::GetDevCaps, Kind::GetVolume, Kind::SetVolume}));
    EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF}));
    sound->Clear();
  }
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{r.saved}));
}

// Without WAVECAPS_LRVOLUME the value read is added to itself shifted left by 16 bits, to fill
// both channels: 100 becomes 0x00640064. For 0x00030064 the shift drops the 3, and the sum is
// 0x00670064. If the capabilities cannot be read the value is kept as it is, and a failed volume
// read saves 0.
INSTANTIATE_TEST_SUITE_P(
    Devices, SavedVolume,
    ::testing::Values(DeviceRow{"Separate", false, false, WAVECAPS_VOLUME | WAVECAPS_LRVOLUME, 0x12345678, 0x12345678},
                      DeviceRow{"OneVolumeRepeated", false, false, WAVECAPS_VOLUME, 100, 100 | 100u << 16},
                      DeviceRow{"OneVolumeAddsModulo32Bits", false, false, WAVECAPS_VOLUME, 0x00030064,
                                0x00030064u + 0x00640000u},
                      DeviceRow{"CapsUnknownTakenAsRead", true, false, 0, 0x00000064, 0x00000064},
                      DeviceRow{"ReadFailsGivesZero", false, true, WAVECAPS_LRVOLUME, 0x12345678, 0},
                      DeviceRow{"ReadFailsOneVolume", false, true, 0, 0x12345678, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, TwoInstancesSaveOnceAndTheLastRestores) {
  sound->deviceVolume = 0x11112222;
  auto first = std::make_unique<TToneGen>();
  EXPECT_EQ(TToneGen::GetInstanceCount(), 1);
  EXPECT_EQ(TToneGen::GetSavedVolume(), 0x11112222u);
  sound->Clear();
  auto second = std::make_unique<TToneGen>();
  EXPECT_EQ(TToneGen::GetInstanceCount(), 2);
  EXPECT_TRUE(sound->calls.empty()) << "the second leaves the device alone";

  second->SetLeftVolume(10);  // idle: reaches the device
  sound->Clear();
  // The instance that did the saving goes first, which shows that restoring depends on the count
  // reaching zero and not on who saved.
  first.reset();
  EXPECT_EQ(TToneGen::GetInstanceCount(), 1);
  EXPECT_TRUE(sound->VolumeWrites().empty());
  second.reset();
  EXPECT_EQ(TToneGen::GetInstanceCount(), 0);
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0x11112222}));

  // A value unlike the first one, so the check below fails if the old saved volume is kept.
  sound->deviceVolume = 0x0000FFFF;
  TToneGen third;  // reads and saves afresh
  EXPECT_EQ(TToneGen::GetSavedVolume(), 0x0000FFFFu);
}

// The player is shared, so a destructor silences whatever sounds. The instance that was playing is
// not told, and its idle mark stays off.
TEST_F(Playback, DestroyingAnInstanceStopsTheSoundAnotherPlays) {
  TToneGen player;
  player.SetLoop(true);
  {
    TToneGen other;
    player.Play();
    ASSERT_TRUE(sound->playing);
  }
  EXPECT_FALSE(sound->playing);
  EXPECT_FALSE(A::Idle(player)) << "its own mark stays";
}

TEST_F(Playback, InADesignerTheDeviceVolumeIsNeitherSavedNorRestored) {
  sound->deviceVolume = 0x44443333;
  {
    TComponent form;
    // Must come before the component is created: its constructor already has to know that it is in
    // a designer, or it would read and set the device volume.
    form.SetDesigning(true);
    auto* t = new TToneGen(&form);
    EXPECT_EQ(TToneGen::GetInstanceCount(), 1);
    EXPECT_TRUE(sound->VolumeWrites().empty());
    EXPECT_TRUE(sound->Calls(Kind::GetVolume).empty());
    t->SetLeftVolume(0);  // idle: still reaches the device
    EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFF0000}));
    sound->Clear();
  }  // the form destroys it
  EXPECT_EQ(TToneGen::GetInstanceCount(), 0);
  EXPECT_TRUE(sound->VolumeWrites().empty());
}

// The stored values of the panel's component, written as the form reader does.
TEST_F(Playback, AfterLoadingThePanelsComponentTheDeviceIsSilentAndTheFirstPlayBuilds) {
  TComponent form;
  sound->Clear();
  auto* t = new TToneGen(&form);
  t->BeginLoading();
  t->SetFrequency(20);
  t->SetDuration(1000);
  t->SetLoop(true);
  t->SetLeftVolume(0);
  t->SetRightVolume(0);
  t->SetAMAmplitude(0);
  t->SetAMWaveform(tgSine);
  t->SetAMFrequency(0.5f);
  t->Loaded();
  // The first write is the constructor's, the other two come from the left and right setters
  // during loading. Loaded adds none.
  EXPECT_EQ(sound->VolumeWrites(), (std::vector<DWORD>{0xFFFFFFFF, 0xFFFF0000, 0}));
  EXPECT_TRUE(A::ToneDirty(*t));
  EXPECT_EQ(t->GetDataBuffer(), nullptr);
  t->Play();
  EXPECT_EQ(CountingImageMemory::allocations, 1);
  // 1000 ms at 96000 two-byte samples per second is 192000 bytes, and the image takes 76 more.
  EXPECT_EQ(A::WaveImageSize(*t), 96000 * 2 + 76);
}

}  // namespace
