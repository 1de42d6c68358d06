// The ALSA backend against a scripted stand-in for the PCM calls: what it
// writes, how it stops, and what it does when the device fails.
#include "AlsaSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Log.h"
#include "alsa/TestImages.h"
#include "alsa/Watchdog.h"

namespace {

using alsatest::ExpectedOutput;
using alsatest::Format;
using alsatest::MakeImage;
using alsatest::SpreadSamples;
using platform::AlsaSound;
using platform::AlsaSoundOptions;

constexpr snd_pcm_uframes_t kPeriod = 100;
// Channels, rate and bits, in that order.
constexpr Format kMono16{1, 8000, 16};

// The device the stand-in calls act on; a test scripts its faults and reads
// back every frame the backend wrote.
struct FakeDevice {
  // Guards the fields below against the backend's playing thread. Tests read some of them without
  // it, but after a synchronous play or a stop has returned.
  std::mutex m;
  // Signalled by writei, drop and resume. A condition for WaitUntil has to depend on something
  // these change, or the wait may not wake.
  std::condition_variable changed;

  int openResult = 0;
  int setParamsResult = 0;
  snd_pcm_uframes_t buffer = 4 * kPeriod, period = kPeriod;
  // Calls are counted from 0 and a failed call counts too. With {1, -EPIPE} the second write
  // fails, and the repeat of its chunk is call 2, which succeeds.
  std::map<int, int> writeFaults;  // index of a writei call -> the error it returns
  std::deque<int> resumeResults;   // then resumeOtherwise
  int resumeOtherwise = 0;
  std::deque<int> prepareResults;  // then 0
  bool paced = false;              // each delay query plays one period
  // Compared before a write, so the write that crosses the limit is still kept whole. It bounds
  // the memory that a long loop can take.
  size_t captureLimit = 400000;    // frames kept; beyond it writes are only paced
  struct Hint {
    const char* name;
    const char* desc;  // null: no DESC
  };
  std::vector<Hint> hints;

  // Interleaved left and right, so a frame takes two elements and frame n starts at index 2 * n.
  std::vector<int16_t> written;
  // Counts accepted frames even past captureLimit, where it grows while `written` does not.
  size_t frames = 0;
  // Frames written but not yet played. A paced delay query takes from it, and a drop empties it.
  long queued = 0;
  size_t consumed = 0;
  int opens = 0, closes = 0, writes = 0, resumes = 0, prepares = 0, drops = 0;
  std::vector<unsigned> rates;
  std::vector<std::string> calls;
  std::vector<size_t> dropAt;  // frames written when each drop came

  void Note(const char* call) { calls.emplace_back(call); }
};

// The calls in AlsaApi are captureless lambdas, so they can reach the device of the running test
// through a global alone. The fixture sets it before a backend exists and clears it after the
// backend is gone.
FakeDevice* device = nullptr;

snd_pcm_t* Handle() { return reinterpret_cast<snd_pcm_t*>(device); }

// The lambdas are matched to the members of AlsaApi by position; a member added or moved there
// needs the same change here.
const platform::AlsaApi& FakeApi() {
  static const platform::AlsaApi api{
      [](snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int) {
        std::lock_guard<std::mutex> l(device->m);
        device->Note("open");
        // Counted before the scripted failure, so `opens` is the number of tries and not of
        // successes.
        ++device->opens;
        if (device->openResult < 0) return device->openResult;
        *pcm = Handle();
        return 0;
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(device->m);
        device->Note("close");
        ++device->closes;
        return 0;
      },
      [](snd_pcm_t*, int) { return 0; },
      [](snd_pcm_t*, snd_pcm_format_t format, snd_pcm_access_t access, unsigned channels,
         unsigned rate, int resample, unsigned latency) {
        std::lock_guard<std::mutex> l(device->m);
        device->Note("set_params");
        // These checks hold for every test that sets up a device: whatever the image's format, the
        // output is asked for as 16-bit stereo, with resampling allowed and at most 50000
        // microseconds of latency.
        EXPECT_EQ(format, SND_PCM_FORMAT_S16_LE);
        EXPECT_EQ(access, SND_PCM_ACCESS_RW_INTERLEAVED);
        EXPECT_EQ(channels, 2u);
        EXPECT_EQ(resample, 1);
        EXPECT_LE(latency, 50000u);
        // Noted even when the set-up is about to be refused.
        device->rates.push_back(rate);
        return device->setParamsResult;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
        std::lock_guard<std::mutex> l(device->m);
        *buffer = device->buffer;
        *period = device->period;
        return 0;
      },
      [](snd_pcm_t*, const void* data, snd_pcm_uframes_t size) -> snd_pcm_sframes_t {
        std::unique_lock<std::mutex> l(device->m);
        device->Note("writei");
        const int index = device->writes++;
        // A scripted error accepts no frames, so `frames` and `written` stay as they were, as with
        // a real write that fails.
        if (auto fault = device->writeFaults.find(index); fault != device->writeFaults.end())
          return fault->second;
        if (device->frames < device->captureLimit) {
          const auto* s = static_cast<const int16_t*>(data);
          // ALSA counts the size in frames, and a frame here is two samples.
          device->written.insert(device->written.end(), s, s + size * 2);
        } else {
          // Past the limit a write just takes some time, to keep an endless loop from spinning.
          // The lock is released for the sleep so that waiting tests and other calls can get in.
          l.unlock();
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          l.lock();
        }
        device->frames += size;
        device->queued += long(size);
        device->changed.notify_all();
        return snd_pcm_sframes_t(size);
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(device->m);
        device->Note("prepare");
        ++device->prepares;
        int result = 0;
        // Scripted results are used up from the front; once they are gone, prepare succeeds.
        if (!device->prepareResults.empty()) {
          result = device->prepareResults.front();
          device->prepareResults.pop_front();
        }
        return result;
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(device->m);
        device->Note("drop");
        ++device->drops;
        // Marks the border between the old and the new sound in `written`, which goes on growing
        // across a drop.
        device->dropAt.push_back(device->frames);
        device->queued = 0;
        device->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(device->m);
        // Not entered in `calls`, so the checks on the last calls see the same sequence however
        // many resumes came before.
        ++device->resumes;
        device->changed.notify_all();
        if (device->resumeResults.empty()) return device->resumeOtherwise;
        const int result = device->resumeResults.front();
        device->resumeResults.pop_front();
        return result;
      },
      [](snd_pcm_t*) { return 0; },
      [](snd_pcm_t*) { return SND_PCM_STATE_PREPARED; },
      [](snd_pcm_t*, snd_pcm_sframes_t* delay) {
        std::lock_guard<std::mutex> l(device->m);
        if (device->paced) {
          // Each query plays at most one period: with 250 frames queued, three queries report 150,
          // 50 and 0.
          const long played = std::min<long>(device->queued, long(device->period));
          device->queued -= played;
          device->consumed += size_t(played);
          *delay = device->queued;
        } else {
          // Unpaced, whatever was written counts as played at once, so a backend waiting for the
          // end has nothing to wait for.
          device->consumed = device->frames;
          *delay = 0;
        }
        return 0;
      },
      [](int, const char*, void*** hints) {
        // ALSA's hint list ends with a null pointer, hence the extra element. The entries point
        // into device->hints, which must not change while the list is in use.
        auto* list = new void*[device->hints.size() + 1];
        for (size_t i = 0; i < device->hints.size(); ++i) list[i] = &device->hints[i];
        list[device->hints.size()] = nullptr;
        *hints = list;
        return 0;
      },
      [](const void* hint, const char* id) -> char* {
        const auto* h = static_cast<const FakeDevice::Hint*>(hint);
        const char* value = std::strcmp(id, "NAME") == 0 ? h->name : h->desc;
        // ALSA returns hint strings that the caller has to free, so a copy from strdup is handed
        // out; null stands for a missing entry.
        return value ? strdup(value) : nullptr;
      },
      [](void** hints) {
        // Frees the array alone, as the hints it points to belong to the device.
        delete[] hints;
        return 0;
      },
  };
  return api;
}

// Gives each test its own scripted device, a log that can be searched and a backend made on
// demand. A test usually calls Make, scripts the device, plays, and then compares what arrived in
// fake_.
class AlsaSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = &fake_;
    platform::SetLogSink([this](const std::string& line) {
      // The backend may log from its playing thread, so the lines have a lock of their own.
      std::lock_guard<std::mutex> l(logLock_);
      log_.push_back(line);
    });
  }
  void TearDown() override {
    // The backend goes first, since closing it still uses the device and may log. Clearing the
    // sink or the pointer earlier would leave it calling into nothing.
    sound_.reset();
    platform::SetLogSink({});
    device = nullptr;
  }

  static AlsaSoundOptions QuickOptions() {
    AlsaSoundOptions o;
    // Five tries one millisecond apart keep the suspend tests short; the fault table counts on the
    // five.
    o.resumeAttempts = 5;
    o.resumeWait = std::chrono::milliseconds(1);
    return o;
  }
  // The reference holds until the next Make or until TearDown, which destroys the backend.
  AlsaSound& Make(AlsaSoundOptions options = QuickOptions()) {
    sound_ = std::make_unique<AlsaSound>("FakeDeviceTest", FakeApi(), options);
    return *sound_;
  }

  // Returns a copy taken under the lock, so the result stays put while a loop goes on writing.
  std::vector<int16_t> Written() {
    std::lock_guard<std::mutex> l(fake_.m);
    return fake_.written;
  }
  // Runs the condition with fake_.m held, so it must look at its argument and not call Written(),
  // which would lock the same mutex again. It has no time limit of its own and leaves a stuck wait
  // to the watchdog.
  void WaitUntil(const std::function<bool(FakeDevice&)>& done) {
    std::unique_lock<std::mutex> l(fake_.m);
    fake_.changed.wait(l, [&] { return done(fake_); });
  }
  bool Logged(const std::string& part) {
    std::lock_guard<std::mutex> l(logLock_);
    for (const std::string& line : log_)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  FakeDevice fake_;
  std::unique_ptr<AlsaSound> sound_;
  std::mutex logLock_;
  std::vector<std::string> log_;
  // Declared last, so it is destroyed first, but that is after TearDown: closing the backend is
  // still watched.
  alsatest::Watchdog watchdog_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// The sound followed by the period of silence that closes every one-shot.
std::vector<int16_t> WithSilence(std::vector<int16_t> frames) {
  // Two samples per frame, so the period of silence is 200 zeros.
  frames.resize(frames.size() + kPeriod * 2, 0);
  return frames;
}

// Takes frames, not samples, and cuts both ends to what is there. A length such as 1 << 20
// therefore means "to the end", and surplus output shows up as a longer result.
std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames) {
  const size_t from = std::min(v.size(), fromFrame * 2);
  const size_t to = std::min(v.size(), from + frames * 2);
  return {v.begin() + long(from), v.begin() + long(to)};
}

// --- What reaches the device --------------------------------------------

struct ConversionRow {
  const char* name;
  Format format;
  // One value per channel in turn, so {1000, -2000} is a single stereo frame.
  std::vector<int> samples;
  // Bytes left over behind the last whole frame. Two of them are half a stereo 16-bit frame and
  // must not be heard.
  size_t extraBytes;
  // The low word is the gain of the left side and the high word that of the right, 0xFFFF being
  // full.
  DWORD volume;
  std::vector<int16_t> expected;  // interleaved left, right
};
void PrintTo(const ConversionRow& row, std::ostream* os) { *os << row.name; }

class Conversion : public AlsaSoundTest, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(Conversion, WritesStereo16WithTheGainOfEachSide) {
  const ConversionRow& row = GetParam();
  AlsaSound& sound = Make();
  ASSERT_EQ(sound.SetVolume(0, row.volume), MMSYSERR_NOERROR);
  const std::vector<uint8_t> image = MakeImage(row.format, row.samples, 32, row.extraBytes);
  // Without SND_ASYNC the call returns when the sound has ended, so the comparison below sees the
  // complete output.
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  EXPECT_EQ(Written(), WithSilence(row.expected));
  EXPECT_EQ(fake_.rates, std::vector<unsigned>{row.format.rate});
}

// 8-bit samples are unsigned around 128 and are widened by (v - 128) * 256: 255 gives 127 * 256 =
// 32512, and 1 gives -32512. The gain is applied afterwards, and a mono sample goes to both sides,
// each with its own gain.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, Conversion,
    ::testing::Values(
        ConversionRow{"Mono16FullGainOnBothSides",
                      {1, 8000, 16},
                      {0, 1, -1, 32767, -32768},
                      0,
                      0xFFFFFFFF,
                      {0, 0, 1, 1, -1, -1, 32767, 32767, -32768, -32768}},
        // 32767 * 32767 / 65535 = 16383.25 and -32768 * 32767 / 65535 = -16383.5:
        // both truncate toward zero.
        ConversionRow{"Stereo16HalfLeftSilentRight",
                      {2, 8000, 16},
                      {32767, 32767, -32768, -32768, 1, -1},
                      0,
                      0x00007FFF,
                      {16383, 0, -16383, 0, 0, 0}},
        ConversionRow{
            "Stereo16LeftIsTheLowWord", {2, 8000, 16}, {1000, -2000}, 0, 0xFFFF0000, {0, -2000}},
        ConversionRow{"Mono8WidenedAround128",
                      {1, 8000, 8},
                      {0, 128, 255, 1},
                      0,
                      0xFFFFFFFF,
                      {-32768, -32768, 0, 0, 32512, 32512, -32512, -32512}},
        // 32512 * 16384 / 65535 = 8128.1 and -32768 * 16384 / 65535 = -8192.1.
        ConversionRow{"Stereo8QuarterGain", {2, 8000, 8}, {255, 0}, 0, 0x40004000, {8128, -8192}},
        ConversionRow{"Stereo16DataEndingInsideAFrame",
                      {2, 8000, 16},
                      {100, 200},
                      2,
                      0xFFFFFFFF,
                      {100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, SpreadValuesOfEveryFormatMatchTheReferenceConversion) {
  AlsaSound& sound = Make();
  const DWORD volumes[] = {0xFFFFFFFF, 0x12345678, 0x0000FFFF, 0x80018001, 0};
  const Format formats[] = {{1, 8000, 8}, {2, 8000, 8}, {1, 8000, 16}, {2, 8000, 16}};
  for (const Format& f : formats) {
    for (DWORD volume : volumes) {
      SCOPED_TRACE(::testing::Message()
                   << f.channels << " ch " << f.bits << " bit, volume 0x" << std::hex << volume);
      sound.SetVolume(0, volume);
      const std::vector<uint8_t> image = MakeImage(f, SpreadSamples(f, 777));
      // One backend plays all twenty combinations into the same record, so each comparison starts
      // where the previous output ended.
      const size_t before = Written().size() / 2;
      ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
      const std::vector<int16_t> expected = ExpectedOutput(image, volume);
      EXPECT_EQ(Slice(Written(), before, expected.size() / 2 + kPeriod), WithSilence(expected));
    }
  }
}

TEST_F(AlsaSoundTest, ImageWithoutWholeFramesPlaysNothingAndOpensNothing) {
  AlsaSound& sound = Make();
  // Three bytes are less than one stereo 16-bit frame of four, which leaves no whole frame. With
  // SND_LOOP an empty image could go round without end, so the play has to succeed without
  // starting anything.
  const std::vector<uint8_t> image = MakeImage({2, 8000, 16}, {}, 32, 3);
  EXPECT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  EXPECT_EQ(fake_.opens, 0);
  EXPECT_TRUE(Written().empty());
}

// --- Stopping, looping and the volume on a playing sound -------------------

struct LoopRow {
  const char* name;
  Format format;
  size_t frames;  // of the image: below, at and above a period
};
void PrintTo(const LoopRow& row, std::ostream* os) { *os << row.name; }

class Loop : public AlsaSoundTest, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(Loop, RepeatsTheImageWithoutGapOrRepeatUntilStopped) {
  const LoopRow& row = GetParam();
  AlsaSound& sound = Make();
  const std::vector<uint8_t> image = MakeImage(row.format, SpreadSamples(row.format, row.frames));
  const std::vector<int16_t> once = ExpectedOutput(image, 0xFFFFFFFF);
  // Five passes and three periods more: 335 frames for the image of 7 and 1550 for the one of 250,
  // enough to hear several joins in each case.
  const size_t wanted = row.frames * 5 + 3 * kPeriod;
  // SND_LOOP alone returns at once as well.
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  WaitUntil([&](FakeDevice& d) { return d.frames >= wanted; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const std::vector<int16_t> got = Written();
  ASSERT_GE(got.size(), wanted * 2);
  // The output must be the image over and over. A frame lost or doubled at a join would shift
  // everything behind it and fail at that sample.
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], once[i % once.size()]) << "sample " << i;
  EXPECT_EQ(fake_.drops, 1);
}

INSTANTIATE_TEST_SUITE_P(AlsaSound, Loop,
                         ::testing::Values(LoopRow{"ShorterThanAPeriod", {1, 8000, 16}, 7},
                                           LoopRow{"OnePeriod", {2, 8000, 8}, kPeriod},
                                           LoopRow{"WrappingInsideAPeriod", {2, 8000, 16}, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, StopReturnsOnlyWhenNothingReadsTheImageAnyMore) {
  AlsaSound& sound = Make();
  // On the heap so that it can be released in the middle of the test, right after the stop.
  auto image =
      std::make_unique<std::vector<uint8_t>>(MakeImage(kMono16, SpreadSamples(kMono16, 300)));
  ASSERT_TRUE(sound.PlaySound(image->data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 3 * kPeriod; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  {
    std::lock_guard<std::mutex> l(fake_.m);
    ASSERT_GE(fake_.calls.size(), 2u);
    // A stop ends with drop and then prepare, which discards the queue and leaves the device
    // ready; that is why the next sound needs no second open.
    EXPECT_EQ(fake_.calls[fake_.calls.size() - 2], "drop");
    EXPECT_EQ(fake_.calls.back(), "prepare");
  }
  const size_t stoppedAt = Written().size() / 2;
  // The caller may now release the image; the sanitizers see any later read.
  image.reset();

  const std::vector<uint8_t> next = MakeImage(kMono16, SpreadSamples(kMono16, 120, 99));
  ASSERT_TRUE(sound.PlaySound(next.data(), nullptr, SND_MEMORY));
  // Compared to the very end, so any leftover of the stopped loop in front of or behind the new
  // sound would fail.
  EXPECT_EQ(Slice(Written(), stoppedAt, 1 << 20), WithSilence(ExpectedOutput(next, 0xFFFFFFFF)));
  EXPECT_EQ(fake_.opens, 1);
}

TEST_F(AlsaSoundTest, NewSoundStopsTheOldOneBeforeItStarts) {
  AlsaSound& sound = Make();
  const auto first = MakeImage(kMono16, SpreadSamples(kMono16, 300, 1));
  const auto second = MakeImage(kMono16, SpreadSamples(kMono16, 300, 2));
  ASSERT_TRUE(sound.PlaySound(first.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  ASSERT_TRUE(sound.PlaySound(second.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  size_t switchedAt = 0;
  {
    std::lock_guard<std::mutex> l(fake_.m);
    // The drop must already have happened when PlaySound returns; its place in the record is where
    // the second sound has to begin.
    ASSERT_EQ(fake_.dropAt.size(), 1u);
    switchedAt = fake_.dropAt[0];
  }
  // 700 frames are more than two passes of the 300-frame image, so the join of the new loop is
  // covered as well.
  WaitUntil([&](FakeDevice& d) { return d.frames >= switchedAt + 700; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const auto got = Written();
  const auto once = ExpectedOutput(second, 0xFFFFFFFF);
  for (size_t i = switchedAt * 2; i < got.size(); ++i)
    ASSERT_EQ(got[i], once[(i - switchedAt * 2) % once.size()]) << "sample " << i;
}

TEST_F(AlsaSoundTest, VolumeChangeIsHeardOnThePlayingSoundAtOnce) {
  AlsaSound& sound = Make();
  // With a constant sample value the gain can be read off any output frame, wherever the loop
  // stands.
  const std::vector<uint8_t> image = MakeImage(kMono16, std::vector<int>(64, 20000));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  auto framesNow = [&] {
    std::lock_guard<std::mutex> l(fake_.m);
    return fake_.frames;
  };
  // The count is taken on both sides of SetVolume. Frames before the first must have the old gain,
  // and those between the two may have either.
  const size_t before = framesNow();
  ASSERT_EQ(sound.SetVolume(0, 0x40008000), MMSYSERR_NOERROR);
  const size_t changedAt = framesNow();
  WaitUntil([&](FakeDevice& d) { return d.frames >= changedAt + 3 * kPeriod; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const auto got = Written();
  for (size_t i = 0; i < before; ++i) {
    ASSERT_EQ(got[2 * i], 20000);
    ASSERT_EQ(got[2 * i + 1], 20000);
  }
  // Only the chunk made before the word changed may still carry the old gain.
  for (size_t i = changedAt + kPeriod; i < got.size() / 2; ++i) {
    ASSERT_EQ(got[2 * i], 10000) << "frame " << i;     // 20000 * 32768 / 65535
    ASSERT_EQ(got[2 * i + 1], 5000) << "frame " << i;  // 20000 * 16384 / 65535
  }
}

TEST_F(AlsaSoundTest, SynchronousPlayReturnsAfterTheImageHasPlayed) {
  AlsaSound& sound = Make();
  // Makes played differ from written. Unpaced, the delay is 0 at once, and a call that returned
  // right after its last write would pass too.
  fake_.paced = true;
  const size_t frames = 5 * kPeriod + 30;
  const std::vector<uint8_t> image = MakeImage(kMono16, SpreadSamples(kMono16, frames));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  std::lock_guard<std::mutex> l(fake_.m);
  EXPECT_GE(fake_.consumed, frames);
  EXPECT_EQ(fake_.calls.back(), "prepare");
}

TEST_F(AlsaSoundTest, AnotherThreadStopsASynchronousSound) {
  AlsaSound& sound = Make();
  // Keeps no frames and makes each write take time, so the long image neither fills the memory nor
  // runs out before the stop.
  fake_.captureLimit = 0;
  // Long enough that it ends only by the stop.
  const std::vector<uint8_t> endless =
      MakeImage({1, 1000, 8}, std::vector<int>(60 * 1000 * 10, 200));
  std::thread stopper([&] {
    WaitUntil([](FakeDevice& d) { return d.frames >= 5 * kPeriod; });
    // Called from a second thread while the main one is inside PlaySound, so the backend must not
    // hold a lock for the whole play that a stop needs.
    sound.PlaySound(nullptr, nullptr, 0);
  });
  EXPECT_TRUE(sound.PlaySound(endless.data(), nullptr, SND_MEMORY));
  stopper.join();
  std::lock_guard<std::mutex> l(fake_.m);
  EXPECT_EQ(fake_.drops, 1);
  // At one byte per frame, the size of the image is an upper bound for its frames.
  EXPECT_LT(fake_.frames, endless.size());
}

TEST_F(AlsaSoundTest, BackendsChangeRateWithoutReopening) {
  AlsaSound& sound = Make();
  const auto high = MakeImage({1, 96000, 16}, SpreadSamples(kMono16, 50));
  const auto low = MakeImage({1, 44100, 16}, SpreadSamples(kMono16, 50));
  ASSERT_TRUE(sound.PlaySound(high.data(), nullptr, SND_MEMORY));
  ASSERT_TRUE(sound.PlaySound(low.data(), nullptr, SND_MEMORY));
  ASSERT_TRUE(sound.PlaySound(low.data(), nullptr, SND_MEMORY));
  // Two set-ups for three sounds: the rate is set again when it changes, and the third sound
  // reuses what the second had set.
  EXPECT_EQ(fake_.rates, (std::vector<unsigned>{96000, 44100}));
  EXPECT_EQ(fake_.opens, 1);
  EXPECT_EQ(sound.Status().rate, 44100u);
  EXPECT_EQ(sound.Status().periodFrames, kPeriod);
}

// --- Images the player refuses -------------------------------------------

struct BadImageRow {
  const char* name;
  // Changes an otherwise valid image in place, so a row differs from a playable one in a single
  // point.
  std::function<void(std::vector<uint8_t>&)> spoil;
  DWORD flags;
};
void PrintTo(const BadImageRow& row, std::ostream* os) { *os << row.name; }

class BadImage : public AlsaSoundTest, public ::testing::WithParamInterface<BadImageRow> {};

TEST_P(BadImage, IsRefusedAndStopsWhatPlays) {
  AlsaSound& sound = Make();
  const auto good = MakeImage(kMono16, SpreadSamples(kMono16, 300));
  ASSERT_TRUE(sound.PlaySound(good.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= kPeriod; });

  // The block ends where its RIFF chunk says, so any read past it is seen.
  std::vector<uint8_t> bad = MakeImage(kMono16, SpreadSamples(kMono16, 40), 0);
  GetParam().spoil(bad);
  EXPECT_FALSE(sound.PlaySound(bad.data(), nullptr, GetParam().flags));
  std::lock_guard<std::mutex> l(fake_.m);
  // The refused call has still stopped the running loop, so a caller that gets false must not
  // count on the old sound going on.
  EXPECT_EQ(fake_.drops, 1);
  EXPECT_EQ(fake_.calls.back(), "prepare");
  // The image is refused before the device is touched: neither a second open nor a second set-up
  // was made for it.
  EXPECT_EQ(fake_.opens, 1);
  EXPECT_EQ(fake_.rates.size(), 1u);
}

void Put32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
  // RIFF sizes are little-endian, lowest byte first, whatever the machine.
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (8 * i));
}

// The offsets are those of the plain 44-byte WAVE header. The 40 samples take 80 bytes, so a data
// size of 81 is one too many, and a RIFF size of 36 + 40 ends halfway through the data.
// "NotInMemory" leaves the image intact and omits SND_MEMORY.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, BadImage,
    ::testing::Values(
        BadImageRow{"NotRiff", [](auto& i) { i[3] = 'X'; }, SND_MEMORY | SND_ASYNC},
        BadImageRow{"NotWave", [](auto& i) { i[8] = 'A'; }, SND_MEMORY | SND_ASYNC},
        BadImageRow{"NotPcm", [](auto& i) { i[20] = 3; }, SND_MEMORY | SND_ASYNC},
        BadImageRow{"ThreeChannels", [](auto& i) { i[22] = 3; }, SND_MEMORY | SND_ASYNC},
        BadImageRow{"TwentyFourBits", [](auto& i) { i[34] = 24; }, SND_MEMORY | SND_ASYNC},
        BadImageRow{"DataBeyondTheBlock", [](auto& i) { Put32(i, 40, 81); },
                    SND_MEMORY | SND_ASYNC},
        BadImageRow{"RiffShorterThanTheData", [](auto& i) { Put32(i, 4, 36 + 40); },
                    SND_MEMORY | SND_ASYNC},
        BadImageRow{"NoDataChunk", [](auto& i) { std::memcpy(&i[36], "junk", 4); },
                    SND_MEMORY | SND_ASYNC},
        BadImageRow{"NotInMemory", [](auto&) {}, SND_ASYNC}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Faults of the device --------------------------------------------------

struct FaultRow {
  const char* name;
  std::function<void(FakeDevice&)> arrange;
  // Tells whether the sound could be started. A device lost in the middle of it still gives true.
  bool played;             // the first PlaySound's result
  size_t framesDelivered;  // of the first sound (350 frames: chunks of 100, 100, 100, 50)
  bool closedBySilence;    // the first sound ended normally
  uint64_t underruns, suspends, losses;
  int resumes;          // -1: not checked
  // 1 when the device was kept, 2 when a loss or a failed start made the second sound open it
  // again.
  int opensAfterRetry;  // snd_pcm_open calls once a second sound has played
  const char* logged;   // a log line contains it; null: not checked
};
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class Fault : public AlsaSoundTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(Fault, EndsOrRecoversAsExpectedAndTheNextSoundPlays) {
  const FaultRow& row = GetParam();
  AlsaSound& sound = Make();
  row.arrange(fake_);
  const auto first = MakeImage(kMono16, SpreadSamples(kMono16, 350, 7));
  // Synchronous, so the fault and whatever followed it are over when the call returns.
  EXPECT_EQ(sound.PlaySound(first.data(), nullptr, SND_MEMORY), row.played);
  // A stop succeeds even when nothing plays or no device could be opened.
  EXPECT_EQ(sound.PlaySound(nullptr, nullptr, 0), true);

  std::vector<int16_t> expected = ExpectedOutput(first, 0xFFFFFFFF);
  // Cuts the expected output to the frames that arrived before the loss; a sound cut off this way
  // gets no closing silence.
  expected.resize(row.framesDelivered * 2);
  if (row.closedBySilence) expected = WithSilence(expected);
  EXPECT_EQ(Written(), expected);
  const platform::AlsaSoundStatus status = sound.Status();
  EXPECT_EQ(status.underruns, row.underruns);
  EXPECT_EQ(status.suspends, row.suspends);
  EXPECT_EQ(status.deviceLosses, row.losses);
  EXPECT_EQ(status.openAttempts, 1u) << "one open attempt per PlaySound";
  if (row.resumes >= 0) EXPECT_EQ(fake_.resumes, row.resumes);
  if (row.logged) EXPECT_TRUE(Logged(row.logged)) << row.logged;
  if (row.losses > 0) EXPECT_EQ(fake_.closes, 1);

  {
    std::lock_guard<std::mutex> l(fake_.m);
    fake_.openResult = 0;
    fake_.setParamsResult = 0;
    // Repairs the device, so that the second sound depends on the backend's own state alone. Write
    // indexes go on counting, and a leftover fault could hit it.
    fake_.writeFaults.clear();
    fake_.resumeOtherwise = 0;
    fake_.prepareResults.clear();
  }
  const size_t before = Written().size() / 2;
  const auto second = MakeImage(kMono16, SpreadSamples(kMono16, 150, 8));
  ASSERT_TRUE(sound.PlaySound(second.data(), nullptr, SND_MEMORY));
  EXPECT_EQ(Slice(Written(), before, 1 << 20), WithSilence(ExpectedOutput(second, 0xFFFFFFFF)));
  EXPECT_EQ(fake_.opens, row.opensAfterRetry);
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, Fault,
    ::testing::Values(FaultRow{"UnderrunRecovered",
                               [](FakeDevice& d) {
                                 // The second chunk meets an underrun. The backend prepares the
                                 // device and writes the same chunk again, so the 350 frames
                                 // arrive without a loss or a repeat.
                                 d.writeFaults = {{1, -EPIPE}};
                               },
                               true, 350, true, 1, 0, 0, 0, 1, nullptr},
                      FaultRow{"SuspendResumedOnTheThirdTry",
                               [](FakeDevice& d) {
                                 d.writeFaults = {{1, -ESTRPIPE}};
                                 d.resumeResults = {-EAGAIN, -EAGAIN, 0};
                               },
                               true, 350, true, 0, 1, 0, 3, 1, nullptr},
                      FaultRow{"SuspendThatNeverResumesFallsBackToPrepare",
                               [](FakeDevice& d) {
                                 // Five resumes are the limit from QuickOptions. After that a
                                 // prepare takes over, and the chunk is still delivered.
                                 d.writeFaults = {{2, -ESTRPIPE}};
                                 d.resumeOtherwise = -EAGAIN;
                               },
                               true, 350, true, 0, 1, 0, 5, 1, nullptr},
                      FaultRow{"SuspendOnADeviceWithoutResume",
                               [](FakeDevice& d) {
                                 // -ENOSYS says that the device cannot resume at all, so one try
                                 // is enough before prepare.
                                 d.writeFaults = {{0, -ESTRPIPE}};
                                 d.resumeOtherwise = -ENOSYS;
                               },
                               true, 350, true, 0, 1, 0, 1, 1, nullptr},
                      FaultRow{"DeviceVanishes",
                               [](FakeDevice& d) {
                                 // Writes 0 and 1 deliver 100 frames each and the third meets the
                                 // loss, hence 200.
                                 d.writeFaults = {{2, -ENODEV}};
                               },
                               true, 200, false, 0, 0, 1, 0, 2, "sound device lost"},
                      FaultRow{"WriteFailsWithIoError",
                               [](FakeDevice& d) {
                                 d.writeFaults = {{1, -EIO}};
                               },
                               true, 100, false, 0, 0, 1, 0, 2, "sound device lost"},
                      FaultRow{"DeviceGoneWhenRecoveringAnUnderrun",
                               [](FakeDevice& d) {
                                 // The underrun is counted before the recovery fails, so this one
                                 // fault raises both the underruns and the losses.
                                 d.writeFaults = {{1, -EPIPE}};
                                 d.prepareResults = {-ENODEV};
                               },
                               true, 100, false, 1, 0, 1, 0, 2, "sound device lost"},
                      FaultRow{"DeviceGoneDuringASuspend",
                               [](FakeDevice& d) {
                                 // Resume is not supported and the prepare that should replace it
                                 // fails, so the suspend ends as a lost device.
                                 d.writeFaults = {{1, -ESTRPIPE}};
                                 d.resumeOtherwise = -ENOSYS;
                                 d.prepareResults = {-ENODEV};
                               },
                               true, 100, false, 0, 1, 1, 1, 2, "sound device lost"},
                      FaultRow{"OpenFails", [](FakeDevice& d) { d.openResult = -ENOENT; }, false, 0,
                               false, 0, 0, 0, 0, 2, "no sound device"},
                      FaultRow{"DeviceRefusesTheFormat",
                               [](FakeDevice& d) { d.setParamsResult = -EINVAL; }, false, 0, false,
                               0, 0, 0, 0, 2, "cannot set up the sound device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, StopIsNotHeldUpByASuspendThatLasts) {
  AlsaSoundOptions options;
  options.resumeAttempts = 1000000;  // far longer than the watchdog allows
  options.resumeWait = std::chrono::milliseconds(50);
  AlsaSound& sound = Make(options);
  fake_.writeFaults = {{1, -ESTRPIPE}};
  fake_.resumeOtherwise = -EAGAIN;
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 300));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  // The second try shows that the playing thread is inside its waiting loop, which the stop has to
  // break off.
  WaitUntil([](FakeDevice& d) { return d.resumes >= 2; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  EXPECT_EQ(sound.Status().suspends, 1u);
  std::lock_guard<std::mutex> l(fake_.m);
  EXPECT_EQ(fake_.drops, 1);
  // The first chunk alone arrived: the stop must not write the suspended one after all.
  EXPECT_EQ(fake_.frames, kPeriod);
}

TEST_F(AlsaSoundTest, OpensAtMostOncePerCallWhileThereIsNoDevice) {
  AlsaSound& sound = Make();
  fake_.openResult = -ENOENT;
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 50));
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    EXPECT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  }
  // Three plays gave three tries, so the stops between them opened nothing.
  EXPECT_EQ(fake_.opens, 3);
  EXPECT_TRUE(Written().empty());
  // Said once, not once per try.
  std::lock_guard<std::mutex> l(logLock_);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(),
                          [](const std::string& s) { return s.find("no sound device") == 0; }),
            1);
}

// --- Capabilities and the volume word --------------------------------------

struct NameRow {
  const char* name;
  std::vector<FakeDevice::Hint> hints;
  const char* shown;
};
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class DeviceName : public AlsaSoundTest, public ::testing::WithParamInterface<NameRow> {};

// Looks for the hint named exactly "default" and shows the first line of its description,
// shortened to what the caps structure can hold.
TEST_P(DeviceName, ComesFromTheFirstLineOfTheDefaultDescription) {
  fake_.hints = GetParam().hints;
  AlsaSound& sound = Make();
  WAVEOUTCAPSA caps;
  // Filled with non-zero bytes, so that a name without its terminating zero would be noticed.
  std::memset(&caps, 0x7F, sizeof caps);
  ASSERT_EQ(sound.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, GetParam().shown);
  // szPname has 32 bytes, of which one is needed for the terminating zero.
  EXPECT_LE(std::strlen(caps.szPname), 31u);
  EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME),
            WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
  EXPECT_EQ(caps.wChannels, 2);
}

// The PulseAudio text cut to 31 bytes ends in the blank after "the", which is dropped too, leaving
// 30. In the next row 30 letters and digits are followed by a two-byte character; the cut at 31
// would split it, so it goes entirely. "default:CARD=PCH" does not count as "default", and the
// fixed name is used.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, DeviceName,
    ::testing::Values(
        NameRow{
            "FirstLineOnly",
            {{"null", "Discard all samples"}, {"default", "HDA Intel PCH\nDefault Audio Device"}},
            "HDA Intel PCH"},
        NameRow{"CutTo31AndTrailingBlankDropped",
                {{"default", "Playback/recording through the PulseAudio sound server"}},
                "Playback/recording through the"},
        NameRow{"CutBeforeASplitCharacter",
                {{"default", "abcdefghijklmnopqrstuvwxyz0123\xC3\xA9tail"}},
                "abcdefghijklmnopqrstuvwxyz0123"},
        NameRow{"OtherDevicesOnly", {{"default:CARD=PCH", "HDA Intel PCH"}}, "ALSA default output"},
        NameRow{"DefaultWithoutDescription", {{"default", nullptr}}, "ALSA default output"},
        NameRow{"NoHints", {}, "ALSA default output"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, VolumeWordIsKeptWhole) {
  AlsaSound& sound = Make();
  DWORD volume = 0;
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  // Full gain on both sides before anyone has set a volume.
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  ASSERT_EQ(sound.SetVolume(0, 0x12345678), MMSYSERR_NOERROR);
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x12345678u);
}

TEST_F(AlsaSoundTest, OnlyDeviceZeroExists) {
  AlsaSound& sound = Make();
  WAVEOUTCAPSA caps{};
  DWORD volume = 0x55;
  EXPECT_EQ(sound.GetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(sound.GetVolume(1, &volume), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(sound.SetVolume(1, 0), MMSYSERR_BADDEVICEID);
  // A structure one byte too small is refused and not filled in part.
  EXPECT_EQ(sound.GetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(sound.GetDevCaps(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
  EXPECT_EQ(sound.GetVolume(0, nullptr), MMSYSERR_INVALPARAM);
  // The refused call for device 1 has left the caller's variable as it was.
  EXPECT_EQ(volume, 0x55u);
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu) << "device 1's write reached device 0";
}

// --- The stream's name for the sound server --------------------------------

TEST_F(AlsaSoundTest, StreamIsNamedAfterTheProgramUnlessTheUserNamedIt) {
  const char* kOverride = "PULSE_PROP_OVERRIDE_application.name";
  const char* kPlain = "PULSE_PROP_application.name";
  // Both variables may be set where the tests run, so the first case starts by removing them.
  unsetenv(kOverride);
  unsetenv(kPlain);
  { AlsaSound sound("Pelorin2", FakeApi(), QuickOptions()); }
  // Constructing the backend is enough to set the variable; nothing has been played or opened.
  ASSERT_NE(std::getenv(kOverride), nullptr);
  EXPECT_STREQ(std::getenv(kOverride), "Pelorin2");

  setenv(kOverride, "Chosen", 1);
  { AlsaSound sound("Tirvel", FakeApi(), QuickOptions()); }
  // An override that is already there wins over the name passed to the constructor.
  EXPECT_STREQ(std::getenv(kOverride), "Chosen");

  unsetenv(kOverride);
  setenv(kPlain, "Mine", 1);
  { AlsaSound sound("Tirvel", FakeApi(), QuickOptions()); }
  // The plain variable counts as the user's choice too. Writing the override next to it would
  // outrank it, so none is written.
  EXPECT_EQ(std::getenv(kOverride), nullptr);
  EXPECT_STREQ(std::getenv(kPlain), "Mine");
  // The environment belongs to the whole process, and tests that run later would see the name.
  unsetenv(kPlain);
}

}  // namespace
