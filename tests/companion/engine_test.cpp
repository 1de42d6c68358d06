// The engine against the clocked device and timer doubles: table builds,
// copy runs, the stream's start, refills, the device name and the stop.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "EngineFixture.h"
#include "FailingAllocation.h"

namespace tirvel::testing {
namespace {

using platform::testing::FakeWaveOut;

constexpr int64_t kStartFrame = 8820;  // playback begins 200 ms after the timer

// BuildWaveTable takes the shape from g_waveform rather than as an argument, so it has to be set
// first.
uint32_t BuiltPeriod(int32_t frequency, int32_t waveform = 0, int32_t amplitude = 50) {
  g_waveform = waveform;
  BuildWaveTable(frequency, amplitude);
  return g_period;
}

// --- Periods ---------------------------------------------------------------

struct PeriodRow {
  const char* name;
  int32_t frequency;
  uint32_t period;
};

class PeriodTest : public ::testing::TestWithParam<PeriodRow> {
 protected:
  void SetUp() override { ResetEngine(); }
};

TEST_P(PeriodTest, PeriodOfFrequency) {
  EXPECT_EQ(BuiltPeriod(GetParam().frequency), GetParam().period);
}

// The period is 44100 / frequency cut to a whole number: 14700 Hz gives 3, while 14701 Hz gives
// 2.9998 and so 2. The rows named FallsShort divide 44100 exactly yet come out one lower: 44100 /
// 49 = 900, but the period is 899.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, PeriodTest,
    ::testing::Values(PeriodRow{"OneHertzIsOneSecond", 1, 44100}, PeriodRow{"FortyNineFallsShort", 49, 899},
                      PeriodRow{"NinetyEightFallsShort", 98, 449}, PeriodRow{"OneNinetySixFallsShort", 196, 224},
                      PeriodRow{"SevenThirtyFiveFallsShort", 735, 59}, PeriodRow{"FourteenSeventyFallsShort", 1470, 29},
                      PeriodRow{"TwentyNineFortyFallsShort", 2940, 14}, PeriodRow{"ThousandIsFortyFour", 1000, 44},
                      PeriodRow{"FourteenThousandSevenHundredIsThree", 14700, 3},
                      PeriodRow{"FourteenThousandSevenHundredOneIsTwo", 14701, 2},
                      PeriodRow{"TopIsTwo", 22050, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each of the six divides 44100 exactly, but other divisors, such as 441 with its period of 100,
// keep their quotient. A change to the arithmetic behind the period, even one that looks
// equivalent, can alter this list.
TEST(PeriodsTest, OnlySixFrequenciesFallOneShortOfTheQuotient) {
  ResetEngine();
  std::vector<int32_t> short_;
  for (int32_t f = 1; f <= 22050; ++f) {
    const uint32_t period = BuiltPeriod(f);
    const uint32_t quotient = 44100 / f;
    if (period != quotient) {
      EXPECT_EQ(period, quotient - 1) << f << " Hz";
      short_.push_back(f);
    }
  }
  EXPECT_EQ(short_, (std::vector<int32_t>{49, 98, 196, 735, 1470, 2940}));
}

// --- Table contents --------------------------------------------------------

struct TableRow {
  const char* name;
  int32_t waveform;
  int32_t frequency;
  int32_t amplitude;
  std::vector<std::pair<uint32_t, int16_t>> entries;  // index, value
};

class TableTest : public ::testing::TestWithParam<TableRow> {
 protected:
  void SetUp() override { ResetEngine(); }
};

TEST_P(TableTest, Entries) {
  const TableRow& row = GetParam();
  BuiltPeriod(row.frequency, row.waveform, row.amplitude);
  for (const auto& [index, value] : row.entries) EXPECT_EQ(g_waveTable[index], value) << "entry " << index;
}

// Amplitude 100 stands for a level of 16384 and 50 for 8192. The square is low up to and including
// entry period / 2, so a period of 2 never turns high. The ramp climbs from -level by level /
// period: at half amplitude 8192 / 44 = 186.18 a step, which puts entry 22 at -4096 and entry 43
// at -186. The sine crests a quarter into its period, at entry 11 of 44; a period of 2 meets it at
// its zero crossings alone.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TableTest,
    ::testing::Values(
        // The constant a little below 2 pi keeps the crest one short of full.
        TableRow{"SineCrestsAtHalf", 0, 1000, 50, {{0, 0}, {11, 8191}, {22, 0}, {33, -8191}}},
        TableRow{"SineCrestsAtFull", 0, 1000, 100, {{11, 16383}, {33, -16383}}},
        TableRow{"SineOfPeriodTwoIsSilent", 0, 22050, 50, {{0, 0}, {1, 0}}},
        TableRow{"SquareAtHalf", 1, 1000, 50, {{0, -8192}, {22, -8192}, {23, 8192}, {43, 8192}}},
        TableRow{"SquareAtFull", 1, 1000, 100, {{0, -16384}, {22, -16384}, {23, 16384}, {43, 16384}}},
        TableRow{"SquareOfPeriodTwoIsAllNegative", 1, 14701, 50, {{0, -8192}, {1, -8192}}},
        TableRow{"RampAtHalf", 2, 1000, 50, {{0, -8192}, {22, -4096}, {43, -186}}},
        TableRow{"RampAtFull", 2, 1000, 100, {{0, -16384}, {22, -8192}, {43, -372}}},
        TableRow{"RampOfPeriodTwo", 2, 22050, 50, {{0, -8192}, {1, -4096}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableShapeTest, SquareAtHalfHasTwentyThreeLowThenTwentyOneHigh) {
  ResetEngine();
  BuiltPeriod(1000, 1, 50);
  for (uint32_t i = 0; i < 44; ++i) EXPECT_EQ(g_waveTable[i], i < 23 ? -8192 : 8192) << i;
}

TEST(TableShapeTest, RampRisesBelowZero) {
  ResetEngine();
  BuiltPeriod(1000, 2, 100);
  for (uint32_t i = 1; i < 44; ++i) {
    EXPECT_GT(g_waveTable[i], g_waveTable[i - 1]) << i;
    EXPECT_LT(g_waveTable[i], 0) << i;
  }
}

TEST(TableShapeTest, ZeroAmplitudeIsSilentForEveryShape) {
  ResetEngine();
  for (int32_t shape : {0, 1, 2}) {
    // A non-zero fill proves that the zeros are written by the build.
    g_waveTable.fill(123);
    BuiltPeriod(1000, shape, 0);
    for (uint32_t i = 0; i < 44; ++i) EXPECT_EQ(g_waveTable[i], 0) << "shape " << shape << " entry " << i;
  }
}

// A 1 Hz build writes 44100 entries, and the 1000 Hz build after it rewrites the first 44. The
// rest must stay, since a copy run's read position may still lie past a shorter period.
TEST(TableShapeTest, EntriesPastThePeriodKeepAnEarlierBuild) {
  ResetEngine();
  BuiltPeriod(1, 0, 50);
  const auto longTable = g_waveTable;
  BuiltPeriod(1000, 1, 100);
  EXPECT_EQ(g_waveTable[43], 16384);
  for (uint32_t i = 44; i < kTableLength; i += 97) EXPECT_EQ(g_waveTable[i], longTable[i]) << i;
  EXPECT_EQ(g_waveTable[kTableLength - 1], longTable[kTableLength - 1]);
}

// Shape 3 has no table: the period still changes to 44100 / 441 = 100, while the entries stay
// those of the square.
TEST(TableShapeTest, UnknownShapeSetsThePeriodOnly) {
  ResetEngine();
  BuiltPeriod(1000, 1, 50);
  const auto before = g_waveTable;
  EXPECT_EQ(BuiltPeriod(441, 3, 50), 100u);
  EXPECT_EQ(g_waveTable, before);
}

// --- Copy run --------------------------------------------------------------

TEST(CopyRunTest, ShorterPeriodCopiesTheOldEntryThenRestarts) {
  // The first run copies 22050 samples of a table of 100, and 22050 % 100 leaves the read position
  // at 50. That is past the new period of 44, so the second run copies old entry 50 once, then
  // starts again at 0. The other 22049 samples leave the position at 22049 % 44 = 5.
  ResetEngine();
  std::vector<int16_t> buffer(kBufferSamples, 0);
  g_sampleBuffer = buffer.data();
  BuiltPeriod(441, 2, 50);  // ramp of 100
  CopyRun();                // 22050 samples: the read position stands at 50
  ASSERT_EQ(g_tableIndex, 50u);
  ASSERT_EQ(g_writePos, kHalfSamples);
  BuiltPeriod(1000, 2, 50);  // ramp of 44
  CopyRun();
  EXPECT_EQ(buffer[kHalfSamples], -4096);  // entry 50 of the ramp of 100
  EXPECT_EQ(buffer[kHalfSamples + 1], -8192);
  EXPECT_EQ(buffer[kHalfSamples + 2], g_waveTable[1]);
  EXPECT_EQ(g_writePos, 0u);
  EXPECT_EQ(g_tableIndex, (22050u - 1) % 44);
  // The global must not keep pointing into the local vector.
  g_sampleBuffer = nullptr;
}

// --- Streaming against the doubles -------------------------------------------

class StreamTest : public ::testing::Test {
 protected:
  // The doubles are members and so stand before the stream starts. The Sleep of 200 ms inside the
  // start moves their clock, so a test body begins at 200 ms, just as playback does.
  void SetUp() override {
    g_statusLine = &status;
    ASSERT_EQ(StartToneStream(), StreamResult::Ok);
  }
  // A test that stops the stream itself leaves g_sampleBuffer null, and a second stop is then left
  // out.
  void TearDown() override {
    if (g_sampleBuffer) StopToneStream();
  }
  std::vector<int16_t> Buffer() const { return {g_sampleBuffer, g_sampleBuffer + kBufferSamples}; }
  // Time at which played sample `index` of the first stretch was heard.
  static double PlayedAt(size_t index) { return (kStartFrame + static_cast<double>(index)) / 44.1; }

  StreamDoubles doubles;
  RecordingStatusLine status;
};

// The timer starts before the 200 ms sleep and the write, which sets ticks at 500 ms steps against
// playback that begins at 200 ms. Flags 12 are the two loop marks, 4 and 8, which make the device
// repeat the one buffer; preparing the header adds 2, giving 14. The 88200 bytes are 44100 samples
// of 2 bytes, one second of tone.
TEST_F(StreamTest, StartCallsInOrder) {
  EXPECT_EQ(doubles.log.Calls(),
            (std::vector<std::string>{
                "waveOutGetNumDevs", "waveOutGetStreamDevCapsA 0 " + std::to_string(sizeof(WAVEOUTCAPSA)),
                "waveOutOpen 0 tag 1 1ch 44100Hz 88200B/s align 2 16bit cb 0 instance 0 function",
                "waveOutPrepareHeader 88200 bytes flags 12 loops 100000 size " + std::to_string(sizeof(WAVEHDR)),
                "timeSetEvent 500 30 periodic", "Sleep 200",
                "waveOutWrite 88200 bytes flags 14 loops 100000 size " + std::to_string(sizeof(WAVEHDR))}));
  EXPECT_EQ(g_waveHeader.lpData, reinterpret_cast<char*>(g_sampleBuffer));
  EXPECT_STREQ(g_deviceCaps.szPname, "Test device");
}

// The second half stays silent until the first tick fills it, 200 ms before playback gets there.
// The table position carries on at 22050 % 44 = 6, which keeps the tone unbroken across the
// halves.
TEST_F(StreamTest, StartFillsTheFirstHalfWithTheThousandHertzSine) {
  EXPECT_EQ(g_period, 44u);
  EXPECT_EQ(g_waveTable[11], 8191);
  const auto buffer = Buffer();
  for (uint32_t i = 0; i < kHalfSamples; ++i) ASSERT_EQ(buffer[i], g_waveTable[i % 44]) << i;
  for (uint32_t i = kHalfSamples; i < kBufferSamples; ++i) ASSERT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(g_writePos, kHalfSamples);
  EXPECT_EQ(g_tableIndex, 22050u % 44);
}

TEST_F(StreamTest, TicksFillTheHalvesInTurnWhileTheOtherPlays) {
  struct Tick {
    int64_t position;
    uint32_t writePos;
  };
  std::vector<Tick> ticks;
  // The hook runs before the refill, so it sees the write position the tick is about to use.
  doubles.clock().beforeCall = [&](UINT) { ticks.push_back({doubles.device().Position(), g_writePos}); };

  std::vector<int16_t> previous = Buffer();
  uint32_t readPos = g_tableIndex;
  for (int tick = 1; tick <= 4; ++tick) {
    doubles.clock().Advance(500);
    const auto buffer = Buffer();
    const uint32_t begin = tick % 2 ? kHalfSamples : 0;
    for (uint32_t i = 0; i < kBufferSamples; ++i) {
      if (i >= begin && i < begin + kHalfSamples)
        ASSERT_EQ(buffer[i], g_waveTable[(readPos + i - begin) % 44]) << "tick " << tick << " at " << i;
      else
        ASSERT_EQ(buffer[i], previous[i]) << "tick " << tick << " touched " << i;
    }
    // A half moves the read position on by 22050 % 44 = 6, so from 6 after the start it goes to
    // 12, 18, 24 and 30.
    readPos = (readPos + kHalfSamples) % 44;
    EXPECT_EQ(g_writePos, tick % 2 ? 0u : kHalfSamples);
    previous = buffer;
  }
  // Each tick comes 300 ms into the half that plays and writes the other.
  ASSERT_EQ(ticks.size(), 4u);
  for (const Tick& t : ticks) {
    const bool playingFirst = t.position < kHalfSamples;
    // A tick at 500 ms falls 300 ms after playback began, and 300 * 44.1 = 13230 frames. This
    // leaves 200 ms before the device enters the half being written.
    EXPECT_EQ(t.position % kHalfSamples, 13230);
    EXPECT_EQ(t.writePos, playingFirst ? kHalfSamples : 0u);
  }
}

TEST_F(StreamTest, PlaysTheTableWithoutGapOrRepeat) {
  doubles.clock().Advance(3800);  // across both halves and three loop points
  const auto played = doubles.device().Played();
  ASSERT_EQ(played.size(), static_cast<size_t>((4000 - 200) * 44.1));
  for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], g_waveTable[i % 44]) << i;
  EXPECT_EQ(doubles.device().Stretches().size(), 1u);
}

class NewTableTest : public StreamTest, public ::testing::WithParamInterface<int64_t> {};

// A tick writes the half that starts playing 200 ms later. A table built at 499 ms is copied by
// the tick at 500 and heard at 700, 201 ms after its build; one built at 501 ms waits for the tick
// at 1000 and is heard at 1200, after 699 ms.
TEST_P(NewTableTest, HeardCleanly200To700MillisecondsAfterItsBuild) {
  const int64_t builtAt = GetParam();
  doubles.clock().AdvanceTo(builtAt);
  BuiltPeriod(1000, 1, 100);  // all entries +-16384: none of the sine's values
  doubles.clock().Advance(1500);
  const auto played = doubles.device().Played();
  size_t first = 0;
  while (first < played.size() && std::abs(played[first]) != 16384) ++first;
  ASSERT_LT(first, played.size());
  const double latency = PlayedAt(first) - builtAt;
  EXPECT_GE(latency, 200.0);
  EXPECT_LE(latency, 700.0);
  // One switch: the old table up to it, the new one from it on.
  for (size_t i = 0; i < played.size(); ++i)
    ASSERT_EQ(std::abs(played[i]) == 16384, i >= first) << i;
}

INSTANTIATE_TEST_SUITE_P(BuildTimes, NewTableTest, ::testing::Values(201, 499, 501, 750, 999, 1000, 1234),
                         [](const auto& info) { return "At" + std::to_string(info.param) + "ms"; });

TEST_F(StreamTest, TickWithAForeignIdentifierDoesNothing) {
  const auto before = Buffer();
  const uint32_t writePos = g_writePos;
  const uint32_t readPos = g_tableIndex;
  RefillTimerProc(g_timerId + 1, 0, 0, 0, 0);
  EXPECT_EQ(Buffer(), before);
  EXPECT_EQ(g_writePos, writePos);
  EXPECT_EQ(g_tableIndex, readPos);
  EXPECT_EQ(g_ticksUntilDeviceName, 70);
}

// 70 ticks of 500 ms are 35 s. The foreign tick does not use up a count, and later ticks do not
// show the name again.
TEST_F(StreamTest, SeventiethTickShowsTheDeviceName) {
  RefillTimerProc(g_timerId + 7, 0, 0, 0, 0);  // not counted
  doubles.clock().Advance(69 * 500);
  EXPECT_TRUE(status.texts.empty());
  doubles.clock().Advance(500);
  EXPECT_EQ(status.texts, std::vector<std::string>{"Test device"});
  EXPECT_FALSE(status.lockHeld);
  doubles.clock().Advance(100 * 500);
  EXPECT_EQ(status.texts.size(), 1u);
}

// The capabilities are read during the start, so the failure is arranged before it; StreamTest's
// SetUp would have started the stream already.
TEST(DeviceNameTest, UnreadableCapabilitiesEmptyTheStatusLine) {
  StreamDoubles doubles;
  RecordingStatusLine status;
  g_statusLine = &status;
  doubles.device().capsFail = true;
  ASSERT_EQ(StartToneStream(), StreamResult::Ok);
  doubles.clock().Advance(70 * 500);
  EXPECT_EQ(status.texts, std::vector<std::string>{""});
  StopToneStream();
}

// The timer goes first so that no new refill starts, then the reset hands the header back, since a
// header still queued cannot be unprepared. The done flag, 1, turns its flags from 14 into 15.
TEST_F(StreamTest, StopInOrderThenNoRefill) {
  const UINT timer = g_timerId;
  doubles.clock().Advance(700);
  doubles.log.Clear();
  StopToneStream();
  EXPECT_EQ(doubles.log.Calls(),
            (std::vector<std::string>{
                "timeKillEvent " + std::to_string(timer), "waveOutReset",
                "waveOutUnprepareHeader 88200 bytes flags 15 loops 100000 size " + std::to_string(sizeof(WAVEHDR)),
                "waveOutClose"}));
  EXPECT_FALSE(doubles.device().Playing());
  EXPECT_FALSE(doubles.device().IsOpen());
  EXPECT_EQ(doubles.clock().RunningTimers(), 0u);
  EXPECT_EQ(g_sampleBuffer, nullptr);
  // A tick that was already under way when the timer died touches nothing.
  const uint32_t writePos = g_writePos;
  RefillTimerProc(timer, 0, 0, 0, 0);
  EXPECT_EQ(g_writePos, writePos);
}

// A finished loop count must not end the tone. 100,000 passes of one second from 0.2 s end at
// 100,000.2 s. The tick at 100,000.5 s fills the second half and leaves the header alone; the one
// at 100,001 s fills the first half, waits 200 ms and writes the header, so playback resumes at
// 100,001.2 s. The first half matters because a queued header plays from the buffer's beginning.
TEST_F(StreamTest, LoopedHeaderPlayedOutIsQueuedAgainAndTheToneGoesOn) {
  std::map<int64_t, uint32_t> readPosAt;
  std::map<int64_t, bool> playingAt;
  doubles.clock().beforeCall = [&](UINT) {
    readPosAt[doubles.clock().Now()] = g_tableIndex;
    playingAt[doubles.clock().Now()] = doubles.device().Playing();
  };
  doubles.clock().Skip(99'999'000);  // whole seconds: the ticks keep their phase
  ASSERT_EQ(doubles.device().PassesPlayed(), 99'999);
  doubles.log.Clear();
  doubles.clock().Advance(4000);

  // The 100,000th pass ends at 100,000.2 s; the first tick after it that fills
  // the first half queues the header again after the start's lead.
  EXPECT_TRUE(playingAt.at(100'000'000));
  EXPECT_FALSE(playingAt.at(100'000'500));
  EXPECT_FALSE(playingAt.at(100'001'000));
  EXPECT_TRUE(playingAt.at(100'001'500));
  EXPECT_EQ(doubles.log.Calls(),
            (std::vector<std::string>{
                "Sleep 200", "waveOutWrite 88200 bytes flags 15 loops 100000 size " + std::to_string(sizeof(WAVEHDR))}));
  EXPECT_FALSE(g_headerDone);

  const auto stretches = doubles.device().Stretches();
  ASSERT_EQ(stretches.size(), 2u);
  EXPECT_EQ(stretches[1].startFrame, static_cast<int64_t>(100'001'200) * 441 / 10);
  const auto played = doubles.device().Played();
  const size_t first = stretches[1].firstSample;
  ASSERT_EQ(played.size() - first, static_cast<size_t>(2000 * 44.1));
  // The read position from before that tick is where the refill of the first half began, and so
  // the first sample heard.
  const uint32_t readPos = readPosAt.at(100'001'000);
  for (size_t i = first; i < played.size(); ++i)
    ASSERT_EQ(played[i], g_waveTable[(readPos + i - first) % 44]) << i - first;
}

// --- Start failures ----------------------------------------------------------

struct FailureRow {
  const char* name;
  std::function<void(StreamDoubles&)> arrange;
  StreamResult result;
  std::string lastCall;
  size_t timersLeft;
  bool deviceOpen;
};

class StartFailureTest : public ::testing::TestWithParam<FailureRow> {};

// The last logged call shows where the start gave up: nothing after the failing step is called,
// except that a refused write unprepares the header. The allocation is not logged, so NoMemory
// ends with waveOutOpen. A device opened before the failure stays open.
TEST_P(StartFailureTest, EndsTheStartAtItsStep) {
  StreamDoubles doubles;
  GetParam().arrange(doubles);
  EXPECT_EQ(StartToneStream(), GetParam().result);
  const auto calls = doubles.log.Calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().substr(0, GetParam().lastCall.size()), GetParam().lastCall);
  EXPECT_EQ(doubles.clock().RunningTimers(), GetParam().timersLeft);
  EXPECT_EQ(doubles.device().IsOpen(), GetParam().deviceOpen);
  EXPECT_FALSE(doubles.device().Playing());
  // Disarms the allocation failure in case the start never came to it, so that later tests are not
  // hit.
  g_failNothrowArrayOfSize = 0;
}

// The buffer is kBufferSamples 16-bit samples, so an armed size of kBufferSamples * 2 bytes picks
// out its allocation.
INSTANTIATE_TEST_SUITE_P(
    Steps, StartFailureTest,
    ::testing::Values(
        FailureRow{"NoDevice", [](StreamDoubles& d) { d.device().devices = 0; }, StreamResult::NoDevice,
                   "waveOutGetNumDevs", 0, false},
        FailureRow{"Open", [](StreamDoubles& d) { d.device().openResult = MMSYSERR_ALLOCATED; },
                   StreamResult::Open, "waveOutOpen", 0, false},
        FailureRow{"NoMemory", [](StreamDoubles&) { g_failNothrowArrayOfSize = kBufferSamples * 2; },
                   StreamResult::NoMemory, "waveOutOpen", 0, true},
        FailureRow{"Prepare", [](StreamDoubles& d) { d.device().prepareResult = MMSYSERR_NOMEM; },
                   StreamResult::Prepare, "waveOutPrepareHeader", 0, true},
        FailureRow{"Timer", [](StreamDoubles& d) { d.clock().refuseTimers = true; }, StreamResult::Timer,
                   "timeSetEvent", 0, true},
        // The timer is left running; the program ends right after the message.
        FailureRow{"Write", [](StreamDoubles& d) { d.device().writeResult = MMSYSERR_NOMEM; },
                   StreamResult::Write, "waveOutUnprepareHeader", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A period of 0 shows that the table is built after the buffer has been obtained.
TEST(NoBufferTest, NoBufferMeansNothingIsWrittenOrQueued) {
  StreamDoubles doubles;
  g_failNothrowArrayOfSize = kBufferSamples * 2;
  ASSERT_EQ(StartToneStream(), StreamResult::NoMemory);
  EXPECT_EQ(g_sampleBuffer, nullptr);
  EXPECT_EQ(g_period, 0u);
  for (const std::string& call : doubles.log.Calls()) EXPECT_NE(call.rfind("waveOutPrepareHeader", 0), 0u);
}

TEST(WaveOutProcTest, OnlyDoneMarksTheHeader) {
  ResetEngine();
  WaveOutProc(nullptr, WOM_OPEN, 0, 0, 0);
  WaveOutProc(nullptr, WOM_CLOSE, 0, 0, 0);
  EXPECT_FALSE(g_headerDone);
  WaveOutProc(nullptr, WOM_DONE, 0, reinterpret_cast<DWORD_PTR>(&g_waveHeader), 0);
  EXPECT_TRUE(g_headerDone);
  // Keeps the set g_headerDone from carrying over into the next test.
  ResetEngine();
}

}  // namespace
}  // namespace tirvel::testing
