// The ALSA backend against a scripted stand-in for the PCM calls: what it
// writes, how a stop and the next sound meet, when the stream is paused or
// replaced, what it does when the device fails, and that no caller ever waits
// for a device that does not answer.
#include "AlsaSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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

#include "AlsaNames.h"
#include "Threads.h"
#include "alsa/CapturedLog.h"
#include "alsa/TestImages.h"
#include "alsa/Watchdog.h"

namespace {

using namespace std::chrono_literals;
using alsatest::ExpectedOutput;
using alsatest::Format;
using alsatest::MakeImage;
using alsatest::SpreadSamples;
using platform::AlsaSound;
using platform::AlsaSoundOptions;
using Clock = std::chrono::steady_clock;

// In frames: at the 8000 Hz most images here use, 100 frames last 12.5 ms, so the default buffer
// of four periods holds 50 ms. The bounds on how late a stop or a new sound may take effect are
// counted in these.
constexpr snd_pcm_uframes_t kPeriod = 100;
constexpr Format kMono16{1, 8000, 16};

// The device behind the stand-in calls. Each open gives a new handle (a
// server may hold several streams of one program); every frame written to any
// of them lands in one capture, in the order written. An open stream plays
// what it holds in real time at its rate. A test scripts faults, can freeze
// the device (every call then waits until it thaws), and reads back the
// frames and the calls.
struct FakeDevice {
  // The player's worker and the test thread meet under this lock. Note, Play and Count do not take
  // it, so their caller must hold it; the predicates given to WaitUntil run with it held as well.
  std::mutex m;
  // Signalled by writes, closes, drops, resume tries, a call that gets stuck in Thaw, and a thaw.
  // A wait looks at its condition again after these, so the condition has to rest on something
  // they change.
  std::condition_variable changed;

  // A negative value makes open fail before a stream is added; the try still counts in opens but
  // leaves no "open" entry in calls.
  int openResult = 0;
  int setParamsResult = 0;
  snd_pcm_type_t type = SND_PCM_TYPE_IOPLUG;  // a sound server's plugin
  snd_pcm_uframes_t buffer = 4 * kPeriod, period = kPeriod;
  std::map<int, int> writeFaults;  // index of a writei call -> the error it returns
  std::deque<int> resumeResults;   // then resumeOtherwise
  int resumeOtherwise = 0;
  std::deque<int> prepareResults;  // then 0
  // Change it under m and notify changed afterwards, as Freeze does; a call asleep in Thaw does
  // not notice the change otherwise.
  bool frozen = false;
  struct Hint {
    const char* name;
    const char* desc;  // null: no DESC
  };
  std::vector<Hint> hints;

  // Entries are marked closed but never removed, so a handle's number keeps pointing at its own
  // entry after later opens and closes.
  struct Stream {
    unsigned rate = 0;
    // Frames accepted but not yet played, as of the time in last. Play has to run before this is
    // read, or the figure is stale.
    long queued = 0;
    Clock::time_point last;
    bool open = true;
  };
  std::vector<Stream> streams;  // by handle number - 1

  // Interleaved left and right, so frame f sits at samples 2f and 2f + 1, and the size is twice
  // the frames count below. Frames thrown away by a drop or prepare stay in it: it records what
  // was handed over, not what was heard.
  std::vector<int16_t> written;
  size_t frames = 0;
  int opens = 0, closes = 0, writes = 0, resumes = 0, prepares = 0, drops = 0, waiting = 0;
  std::vector<std::string> calls;  // "open 1", "drop 1", "close 1", ...

  // Handles count from 1 in the order of successful opens, so "open 2" followed by "close 1" means
  // the new stream was there before the old one went.
  void Note(const std::string& call, size_t handle) { calls.push_back(call + " " + std::to_string(handle)); }
  // While frozen, a call waits here; the lock is held again when it returns.
  void Thaw(std::unique_lock<std::mutex>& l) {
    if (!frozen) return;
    // Counted and announced before the wait, so that a test can wait for waiting > 0 and know that
    // the worker really is inside a call.
    ++waiting;
    changed.notify_all();
    changed.wait(l, [&] { return !frozen; });
    --waiting;
  }
  // Takes off the queue what real time has played since the last look: at 8000 Hz, 12.5 ms take
  // 100 frames. The queue stops at zero and no underrun is raised by that; -EPIPE comes only from
  // writeFaults.
  void Play(Stream& s) {
    const Clock::time_point now = Clock::now();
    const long played = long(std::chrono::duration<double>(now - s.last).count() * s.rate);
    // Less than a whole frame leaves last alone, so frequent looks add up. At 8000 Hz a look after
    // 0.1 ms sees 0.8 of a frame and changes nothing; one after 0.2 ms sees 1.6 and plays one
    // frame. Moving last each time would stop the device under quick polling.
    if (played > 0) {
      s.queued -= std::min(s.queued, played);
      s.last = now;
    }
  }
  size_t Count(const std::string& prefix) {
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
};

FakeDevice* device = nullptr;

// A handle is a small number dressed as a pointer and must never be dereferenced. Numbering from 1
// keeps the first handle from being null.
size_t Number(snd_pcm_t* pcm) { return reinterpret_cast<size_t>(pcm); }
// The reference points into a vector that the next open may move, so use it only while holding the
// device's lock.
FakeDevice::Stream& StreamOf(snd_pcm_t* pcm) { return device->streams[Number(pcm) - 1]; }

const platform::AlsaApi& FakeApi() {
  // The lambdas fill the table by position: their order has to follow the members of AlsaApi, and
  // a new member there needs its entry at the same place here.
  static const platform::AlsaApi api{
      [](snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int) {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        ++device->opens;
        // The caller's handle stays untouched on failure, and no stream is left for TearDown to
        // wait for.
        if (device->openResult < 0) return device->openResult;
        // Added first, so the new size is the handle: the first open makes one entry and returns
        // 1.
        device->streams.emplace_back();
        device->Note("open", device->streams.size());
        *pcm = reinterpret_cast<snd_pcm_t*>(device->streams.size());
        return 0;
      },
      [](snd_pcm_t* pcm) {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        device->Note("close", Number(pcm));
        ++device->closes;
        // A later write to this handle is reported by the check in the write call, and TearDown
        // waits until no stream has this flag set.
        StreamOf(pcm).open = false;
        device->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t* pcm, snd_pcm_format_t format, snd_pcm_access_t access, unsigned channels,
         unsigned rate, int resample, unsigned latency) {
        std::lock_guard<std::mutex> l(device->m);
        // Whatever the image holds, the player has to convert it to interleaved 16-bit stereo
        // itself; the rate alone is passed on as it is. The 1 for resample lets ALSA adapt a rate
        // the card lacks.
        EXPECT_EQ(format, SND_PCM_FORMAT_S16_LE);
        EXPECT_EQ(access, SND_PCM_ACCESS_RW_INTERLEAVED);
        EXPECT_EQ(channels, 2u);
        EXPECT_EQ(resample, 1);
        // Microseconds: at most 50 ms may be asked for, which bounds how long sound already queued
        // delays a change.
        EXPECT_LE(latency, 50000u);
        StreamOf(pcm).rate = rate;
        // Playing time starts here. Left at the clock's epoch, the first Play would reckon with
        // all the time since then and empty the queue at once.
        StreamOf(pcm).last = Clock::now();
        return device->setParamsResult;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
        std::lock_guard<std::mutex> l(device->m);
        *buffer = device->buffer;
        *period = device->period;
        return 0;
      },
      [](snd_pcm_t*, snd_pcm_uframes_t) { return 0; },
      [](snd_pcm_t*) { return device->type; },
      [](snd_pcm_t* pcm) -> snd_pcm_sframes_t {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        FakeDevice::Stream& s = StreamOf(pcm);
        device->Play(s);
        // Free room, after time has been brought up to date: with 400 frames of buffer and 250
        // still queued, 150.
        return snd_pcm_sframes_t(device->buffer) - s.queued;
      },
      [](snd_pcm_t* pcm, const void* data, snd_pcm_uframes_t size) -> snd_pcm_sframes_t {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        // Failed writes use up an index too, so a chunk that is tried again meets the next one.
        // That is how a test scripts several failures in a row, such as at 1, 2 and 3.
        const int index = device->writes++;
        // A scripted failure returns before anything is captured or queued. The refused chunk
        // therefore appears in written only if the player sends it again.
        if (auto fault = device->writeFaults.find(index); fault != device->writeFaults.end())
          return fault->second;
        FakeDevice::Stream& s = StreamOf(pcm);
        EXPECT_TRUE(s.open) << "a write to a closed stream";
        device->Play(s);
        // Takes just what fits: with 350 of 400 frames queued, a write of 100 takes 50 and returns
        // 50, and a full buffer gives 0. The player has to send the rest later, without losing or
        // repeating a frame.
        size = std::min<snd_pcm_uframes_t>(size, device->buffer - s.queued);
        const auto* samples = static_cast<const int16_t*>(data);
        device->written.insert(device->written.end(), samples, samples + size * 2);
        device->frames += size;
        s.queued += long(size);
        device->changed.notify_all();
        return snd_pcm_sframes_t(size);
      },
      [](snd_pcm_t* pcm) {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        device->Note("prepare", Number(pcm));
        ++device->prepares;
        // The queue is emptied even when the scripted result below is a failure.
        StreamOf(pcm).queued = 0;
        int result = 0;
        if (!device->prepareResults.empty()) {
          result = device->prepareResults.front();
          device->prepareResults.pop_front();
        }
        return result;
      },
      [](snd_pcm_t* pcm) {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        device->Note("drop", Number(pcm));
        ++device->drops;
        // What was queued will not be played, yet it stays in written.
        StreamOf(pcm).queued = 0;
        device->changed.notify_all();
        return 0;
      },
      [](snd_pcm_t*) {
        std::lock_guard<std::mutex> l(device->m);
        ++device->resumes;
        device->changed.notify_all();
        // The scripted answers are used up one for each call; after them the fixed answer repeats,
        // so a device that can never resume needs no list.
        if (device->resumeResults.empty()) return device->resumeOtherwise;
        const int result = device->resumeResults.front();
        device->resumeResults.pop_front();
        return result;
      },
      [](snd_pcm_t* pcm, snd_pcm_sframes_t* delay) {
        std::unique_lock<std::mutex> l(device->m);
        device->Thaw(l);
        FakeDevice::Stream& s = StreamOf(pcm);
        device->Play(s);
        *delay = s.queued;
        return 0;
      },
      [](snd_pcm_t*) { return 0; },
      [](snd_pcm_t*, struct pollfd*, unsigned) { return 0; },
      [](int, const char*, void*** hints) {
        // One slot more than there are hints, for the null that ends the list. The entries point
        // into device->hints, so that vector must not change while the list is in use.
        auto* list = new void*[device->hints.size() + 1];
        for (size_t i = 0; i < device->hints.size(); ++i) list[i] = &device->hints[i];
        list[device->hints.size()] = nullptr;
        *hints = list;
        return 0;
      },
      [](const void* hint, const char* id) -> char* {
        const auto* h = static_cast<const FakeDevice::Hint*>(hint);
        // Any id other than NAME is answered with the description, which may be null.
        const char* value = std::strcmp(id, "NAME") == 0 ? h->name : h->desc;
        // ALSA hands out hint strings that the caller frees with free(), so each answer is a fresh
        // copy from malloc rather than the literal in the table.
        return value ? strdup(value) : nullptr;
      },
      [](void** hints) {
        delete[] hints;
        return 0;
      },
  };
  return api;
}

// Joins one player to one FakeDevice. A test scripts fake_ first, calls Make, plays, and then
// compares the captured frames and calls; the worker keeps running meanwhile, so the captured
// state is read through the locking helpers or under the lock.
class AlsaSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { device = &fake_; }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> l(fake_.m);
      // Thawed before the player goes: a worker held in a call could not close its stream, and the
      // wait below would not end.
      fake_.frozen = false;
    }
    fake_.changed.notify_all();
    sound_.reset();
    // A worker left behind by a frozen device ends once it thaws; it closes
    // its stream on the way out.
    WaitUntil([](FakeDevice& d) {
      // True at once for a test that opened nothing, since the list is then empty.
      return std::none_of(d.streams.begin(), d.streams.end(), [](const auto& s) { return s.open; });
    });
    device = nullptr;
  }

  // Short times, so that the idle pause and the closing of a held worker can be tested without
  // long waits. The 150 ms must still outlast the few periods that tests wait after a stop, or a
  // pause would show up in their call lists.
  static AlsaSoundOptions QuickOptions() {
    AlsaSoundOptions o;
    o.idleBeforePause = 150ms;
    o.shutdownWait = 100ms;
    return o;
  }
  // Called by each test rather than in SetUp, so that the device's type, faults and hints are in
  // place before the player exists.
  AlsaSound& Make(AlsaSoundOptions options = QuickOptions()) {
    sound_ = std::make_unique<AlsaSound>(FakeApi(), options);
    return *sound_;
  }

  // A copy, because the worker may append to the capture as soon as the lock is released.
  // Successive calls can therefore return different lengths.
  std::vector<int16_t> Written() {
    std::lock_guard<std::mutex> l(fake_.m);
    return fake_.written;
  }
  size_t Frames() {
    std::lock_guard<std::mutex> l(fake_.m);
    return fake_.frames;
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> l(fake_.m);
    return fake_.calls;
  }
  // Has no time limit of its own; a condition that never comes true is left to the watchdog. The
  // predicate runs with the lock held, so it must not call Written, Frames or Calls, which would
  // lock the same mutex again.
  void WaitUntil(const std::function<bool(FakeDevice&)>& done) {
    std::unique_lock<std::mutex> l(fake_.m);
    fake_.changed.wait(l, [&] { return done(fake_); });
  }
  void Freeze(bool frozen) {
    {
      std::lock_guard<std::mutex> l(fake_.m);
      fake_.frozen = frozen;
    }
    fake_.changed.notify_all();
  }
  size_t LogLines(const std::string& part) { return log_.Count(part); }

  // Declared before sound_ and so destroyed after it: the player's calls reach into this object.
  FakeDevice fake_;
  alsatest::CapturedLog log_;
  std::unique_ptr<AlsaSound> sound_;
  alsatest::Watchdog watchdog_{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// Positions are in frames, two samples each, and are cut to what exists. Of 10 frames, Slice(v, 8,
// 5) gives the last 2, so comparing it with a 5-frame pattern fails instead of reading past the
// end.
std::vector<int16_t> Slice(const std::vector<int16_t>& v, size_t fromFrame, size_t frames) {
  const size_t from = std::min(v.size(), fromFrame * 2);
  const size_t to = std::min(v.size(), from + frames * 2);
  return {v.begin() + long(from), v.begin() + long(to)};
}

// `got` holds `sound` from frame `at` on, and only silence after it.
::testing::AssertionResult SoundThenSilence(const std::vector<int16_t>& got, size_t at,
                                            const std::vector<int16_t>& sound) {
  // Checked first, so the loop below cannot read past a capture that ended early.
  if (got.size() < at * 2 + sound.size())
    return ::testing::AssertionFailure() << "only " << got.size() / 2 << " frames written";
  for (size_t i = 0; i < sound.size(); ++i)
    if (got[at * 2 + i] != sound[i])
      return ::testing::AssertionFailure() << "sample " << i << " of the sound is " << got[at * 2 + i]
                                           << ", expected " << sound[i];
  // Runs to the end of the capture, so the sound must be the last one played; anything audible
  // after it, such as a repeated chunk or leftovers of an earlier sound, fails.
  for (size_t i = at * 2 + sound.size(); i < got.size(); ++i)
    if (got[i] != 0) return ::testing::AssertionFailure() << "sample " << i << " after the sound is " << got[i];
  return ::testing::AssertionSuccess();
}

// Where `pattern` begins in `got`, searching frames [from, to]; past `to`
// when it is not there.
size_t Find(const std::vector<int16_t>& got, const std::vector<int16_t>& pattern, size_t from, size_t to) {
  // Both ends are included and the earliest match wins. As a miss gives to + 1, callers test the
  // result with ASSERT_LE against the same bound they passed in.
  for (size_t f = from; f <= to; ++f)
    if (Slice(got, f, pattern.size() / 2) == pattern) return f;
  return to + 1;
}

// The first frame at or after `from` that is not silence.
size_t FirstSound(const std::vector<int16_t>& got, size_t from) {
  // Either side being nonzero counts as sound. If all the rest is silent the result is the total
  // number of frames, one past the last, so callers cap it.
  for (size_t f = from; f < got.size() / 2; ++f)
    if (got[2 * f] != 0 || got[2 * f + 1] != 0) return f;
  return got.size() / 2;
}

// --- What reaches the device --------------------------------------------

struct ConversionRow {
  const char* name;
  Format format;
  std::vector<int> samples;
  size_t extraBytes;
  // The low word is the left gain and the high word the right, 0xFFFF being full: 0xFFFF0000
  // silences the left side only.
  DWORD volume;
  std::vector<int16_t> expected;  // interleaved left, right
};
// GoogleTest prints this name for a failing row in place of a dump of its bytes; the row types
// below do the same.
void PrintTo(const ConversionRow& row, std::ostream* os) { *os << row.name; }

class Conversion : public AlsaSoundTest, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(Conversion, WritesStereo16WithTheGainOfEachSide) {
  const ConversionRow& row = GetParam();
  AlsaSound& sound = Make();
  ASSERT_EQ(sound.SetVolume(0, row.volume), MMSYSERR_NOERROR);
  const std::vector<uint8_t> image = MakeImage(row.format, row.samples, 32, row.extraBytes);
  // Played synchronously, so the whole sound has been captured when the call returns, and on a new
  // stream, so it starts at frame 0.
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  EXPECT_TRUE(SoundThenSilence(Written(), 0, row.expected));
  std::lock_guard<std::mutex> l(fake_.m);
  ASSERT_EQ(fake_.streams.size(), 1u);
  EXPECT_EQ(fake_.streams[0].rate, row.format.rate);
}

// Eight-bit samples are unsigned around 128 and widened by 256: 255 gives 127 * 256 = 32512, 1
// gives -127 * 256 = -32512, and 0 gives -32768. In the last row the two extra bytes are half of a
// four-byte frame and must not be played.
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

// All twenty pairs of format and volume run through one player, so each sound also has to follow
// the one before it cleanly. 777 frames end inside a chunk: seven of 100 and one of 77.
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
      // The stream keeps running on silence between sounds, so the place to look for the next one
      // has to be noted before each call.
      const size_t before = Frames();
      ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
      const std::vector<int16_t> expected = ExpectedOutput(image, volume);
      // The sound follows what ran before within one chunk of silence.
      const std::vector<int16_t> got = Written();
      // At volume 0 the expected output is all zeros and no first audible frame exists to search
      // for, so the comparison starts right at the old end.
      const size_t start = volume == 0 ? before : std::min(FirstSound(got, before), before + kPeriod);
      EXPECT_LE(start - before, kPeriod);
      EXPECT_EQ(Slice(got, start, expected.size() / 2), expected);
    }
  }
}

TEST_F(AlsaSoundTest, ImageWithoutWholeFramesPlaysNothingAndOpensNothing) {
  AlsaSound& sound = Make();
  // Three bytes are less than one four-byte stereo frame, so there is nothing to play. Both calls
  // still report success, the loop included, and the device is not touched.
  const std::vector<uint8_t> image = MakeImage({2, 8000, 16}, {}, 32, 3);
  EXPECT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  EXPECT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  EXPECT_EQ(fake_.opens, 0);
  EXPECT_TRUE(Written().empty());
}

// --- Looping, stopping and the next sound ----------------------------------

struct LoopRow {
  const char* name;
  Format format;
  size_t frames;  // of the image: below, at and above a period
};
void PrintTo(const LoopRow& row, std::ostream* os) { *os << row.name; }

class Loop : public AlsaSoundTest, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(Loop, RepeatsTheImageWithoutGapOrRepeatThenFallsSilentOnTheSameStream) {
  const LoopRow& row = GetParam();
  AlsaSound& sound = Make();
  const std::vector<uint8_t> image = MakeImage(row.format, SpreadSamples(row.format, row.frames));
  const std::vector<int16_t> once = ExpectedOutput(image, 0xFFFFFFFF);
  // Five full rounds and three periods more, so the wrap is seen several times at different places
  // in a chunk: 7 frames ask for 335, 250 frames for 1550.
  const size_t wanted = row.frames * 5 + 3 * kPeriod;
  // SND_LOOP alone returns at once as well.
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  WaitUntil([&](FakeDevice& d) { return d.frames >= wanted; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  // Read after the stop has returned. A chunk the worker had already made may still follow, which
  // is why the bound below allows one more period.
  const size_t stoppedAt = Frames();
  WaitUntil([&](FakeDevice& d) { return d.frames >= stoppedAt + 2 * kPeriod; });
  const std::vector<int16_t> got = Written();
  size_t i = 0;
  // Up to the wanted length each sample must match the loop. Beyond it the scan goes on only while
  // the loop still matches, so i ends where the silence begins, however far the worker had got
  // when the stop came.
  for (; i < got.size() && (i < wanted * 2 || got[i] == once[i % once.size()]); ++i)
    ASSERT_EQ(got[i], once[i % once.size()]) << "sample " << i;
  EXPECT_LE(i, (stoppedAt + kPeriod) * 2) << "the loop went on past the stop";
  for (; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "sample " << i << " after the stop";
  EXPECT_EQ(fake_.opens, 1);
  EXPECT_EQ(fake_.drops, 0) << "a stop keeps the stream running";
}

INSTANTIATE_TEST_SUITE_P(AlsaSound, Loop,
                         ::testing::Values(LoopRow{"ShorterThanAPeriod", {1, 8000, 16}, 7},
                                           LoopRow{"OnePeriod", {2, 8000, 8}, kPeriod},
                                           LoopRow{"WrappingInsideAPeriod", {2, 8000, 16}, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, AfterAStopNothingReadsTheImageAndTheNextSoundFollowsAtOnce) {
  AlsaSound& sound = Make();
  // On the heap so that it can be released in the middle of the test; a late read by the worker
  // then touches freed memory, which an address sanitizer reports.
  auto image =
      std::make_unique<std::vector<uint8_t>>(MakeImage(kMono16, SpreadSamples(kMono16, 300)));
  ASSERT_TRUE(sound.PlaySound(image->data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 3 * kPeriod; });
  // Once this returns the worker may no longer read the caller's image, even though the device is
  // still playing frames made from it.
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const size_t stoppedAt = Frames();
  // The caller may now release the image; the sanitizers see any later read.
  image.reset();

  const std::vector<uint8_t> next = MakeImage(kMono16, SpreadSamples(kMono16, 120, 99));
  ASSERT_TRUE(sound.PlaySound(next.data(), nullptr, SND_MEMORY));
  const std::vector<int16_t> got = Written();
  const std::vector<int16_t> expected = ExpectedOutput(next, 0xFFFFFFFF);
  // What was made before the stop may still go out: one chunk at most.
  const size_t start = Find(got, Slice(expected, 0, 20), stoppedAt, stoppedAt + 2 * kPeriod);
  ASSERT_LE(start, stoppedAt + 2 * kPeriod) << "more than a chunk between the two";
  // The silence check after the sound also shows that no piece of the stopped loop comes back.
  EXPECT_TRUE(SoundThenSilence(got, start, expected));
  EXPECT_EQ(fake_.opens, 1);
  // A drop would cut off queued frames and a prepare would restart the stream; neither may happen
  // between two sounds of the same rate.
  EXPECT_EQ(fake_.drops + fake_.prepares, 0);
}

TEST_F(AlsaSoundTest, NewSoundTakesOverWithinAChunkWithoutRestartingTheStream) {
  AlsaSound& sound = Make();
  const auto first = MakeImage(kMono16, SpreadSamples(kMono16, 300, 1));
  const auto second = MakeImage(kMono16, SpreadSamples(kMono16, 300, 2));
  ASSERT_TRUE(sound.PlaySound(first.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  // Read before the call, so the second sound cannot begin earlier than this frame and the search
  // can start here.
  const size_t playedAt = Frames();
  ASSERT_TRUE(sound.PlaySound(second.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  // 900 frames are awaited but only 800 compared below, so the compared stretch was certainly
  // written before the stop.
  WaitUntil([&](FakeDevice& d) { return d.frames >= playedAt + 900; });
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const auto got = Written();
  const auto once = ExpectedOutput(second, 0xFFFFFFFF);
  // The second sound begins no later than a chunk after the call.
  const size_t start = Find(got, Slice(once, 0, 50), playedAt, playedAt + 2 * kPeriod);
  ASSERT_LE(start, playedAt + 2 * kPeriod);
  for (size_t i = start * 2; i < (playedAt + 800) * 2; ++i)
    ASSERT_EQ(got[i], once[(i - start * 2) % once.size()]) << "sample " << i;
  // The full list of calls: no second open, drop, prepare or close took place while one sound
  // replaced the other.
  EXPECT_EQ(Calls(), std::vector<std::string>{"open 1"});
}

TEST_F(AlsaSoundTest, VolumeChangeIsHeardOnThePlayingSoundAtOnce) {
  AlsaSound& sound = Make();
  // A constant level, so the gain can be read from any single frame without knowing where the loop
  // stands.
  const std::vector<uint8_t> image = MakeImage(kMono16, std::vector<int>(64, 20000));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  const size_t before = Frames();
  ASSERT_EQ(sound.SetVolume(0, 0x40008000), MMSYSERR_NOERROR);
  // Read on both sides of SetVolume: frames before the first count must have the old gain, and
  // frames a period past the second must have the new one. Those in between may have either and
  // are not checked.
  const size_t changedAt = Frames();
  WaitUntil([&](FakeDevice& d) { return d.frames >= changedAt + 3 * kPeriod; });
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

TEST_F(AlsaSoundTest, SynchronousPlayReturnsOnceTheImageHasBeenHeard) {
  AlsaSound& sound = Make();
  // 530 frames, about 66 ms at 8000 Hz: more than the 400-frame buffer and not a whole number of
  // chunks. Returning when the last frame is merely written would therefore be noticed.
  const size_t frames = 5 * kPeriod + 30;
  const std::vector<uint8_t> image = MakeImage(kMono16, SpreadSamples(kMono16, frames));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  std::lock_guard<std::mutex> l(fake_.m);
  FakeDevice::Stream& s = fake_.streams.at(0);
  fake_.Play(s);
  // Written less queued is what has been played. Silence written after the sound counts on both
  // sides: 800 written with 200 queued means 600 played, which covers the 530.
  EXPECT_GE(long(fake_.frames) - s.queued, long(frames)) << "returned before the last frame was played";
}

TEST_F(AlsaSoundTest, AnotherThreadStopsASynchronousSound) {
  AlsaSound& sound = Make();
  // Long enough that it ends only by the stop.
  const std::vector<uint8_t> endless = MakeImage({1, 8000, 8}, std::vector<int>(60 * 8000, 200));
  std::thread stopper([&] {
    WaitUntil([](FakeDevice& d) { return d.frames >= 5 * kPeriod; });
    sound.PlaySound(nullptr, nullptr, 0);
  });
  // A sound cut short by a stop from another thread still reports success to the thread that was
  // waiting for it.
  EXPECT_TRUE(sound.PlaySound(endless.data(), nullptr, SND_MEMORY));
  stopper.join();
  EXPECT_LT(Frames(), 60 * 8000u);
}

struct RateRow {
  const char* name;
  snd_pcm_type_t type;
  std::vector<std::string> calls;
};
void PrintTo(const RateRow& row, std::ostream* os) { *os << row.name; }

class RateChange : public AlsaSoundTest, public ::testing::WithParamInterface<RateRow> {};

// Three sounds at 16000, 8000 and 8000 Hz. Only the first change of rate may replace the stream;
// the third sound has to reuse it, so the lists end after two opens.
TEST_P(RateChange, OpensTheNewRateBeforeClosingTheOldOnAServerOnly) {
  fake_.type = GetParam().type;
  AlsaSound& sound = Make();
  const auto high = MakeImage({1, 16000, 16}, SpreadSamples(kMono16, 50));
  const auto low = MakeImage({1, 8000, 16}, SpreadSamples(kMono16, 50));
  ASSERT_TRUE(sound.PlaySound(high.data(), nullptr, SND_MEMORY));
  ASSERT_TRUE(sound.PlaySound(low.data(), nullptr, SND_MEMORY));
  ASSERT_TRUE(sound.PlaySound(low.data(), nullptr, SND_MEMORY));
  EXPECT_EQ(Calls(), GetParam().calls);
  EXPECT_EQ(sound.Status().rate, 8000u);
  EXPECT_EQ(sound.Status().periodFrames, kPeriod);
}

// A server can hold two streams of one program, so the old one goes only when the new one is
// there. A card is closed first, because its device may be busy for a second open.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, RateChange,
    ::testing::Values(RateRow{"SoundServer", SND_PCM_TYPE_IOPLUG, {"open 1", "open 2", "close 1"}},
                      RateRow{"Card", SND_PCM_TYPE_HW, {"open 1", "close 1", "open 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Idle: the stream is paused, and comes back for the next sound ----------

struct IdleRow {
  const char* name;
  snd_pcm_type_t type;
  std::vector<std::string> paused;     // the calls once it has idled
  std::vector<std::string> restarted;  // and once the next sound plays
};
void PrintTo(const IdleRow& row, std::ostream* os) { *os << row.name; }

class Idle : public AlsaSoundTest, public ::testing::WithParamInterface<IdleRow> {};

TEST_P(Idle, StreamIsPausedAfterTheIdleTimeAndTheNextSoundBringsItBack) {
  fake_.type = GetParam().type;
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 200));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 4 * kPeriod; });
  EXPECT_TRUE(sound.Status().running);
  ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  const Clock::time_point stopped = Clock::now();
  // A server's stream is dropped and stays open, while a card's is closed, so either one marks the
  // pause.
  WaitUntil([](FakeDevice& d) { return d.drops + d.closes > 0; });
  // The 20 ms allow for the idle time having begun inside the stop call, a little before the clock
  // was read here.
  EXPECT_GE(Clock::now() - stopped, QuickOptions().idleBeforePause - 20ms);
  EXPECT_EQ(Calls(), GetParam().paused);
  // The worker shows the pause once it has made it.
  for (int i = 0; i < 100 && sound.Status().running; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(sound.Status().running);

  const size_t before = Frames();
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  EXPECT_EQ(Calls(), GetParam().restarted);
  // Compared from the first new frame on: nothing is written during the pause, and the new stream
  // starts with the sound itself, with no silence ahead of it.
  EXPECT_EQ(Slice(Written(), before, 200), ExpectedOutput(image, 0xFFFFFFFF));
}

INSTANTIATE_TEST_SUITE_P(
    AlsaSound, Idle,
    ::testing::Values(IdleRow{"SoundServerStreamIsCorkedThenReplaced",
                              SND_PCM_TYPE_IOPLUG,
                              {"open 1", "drop 1"},
                              {"open 1", "drop 1", "open 2", "close 1"}},
                      IdleRow{"CardIsClosedThenOpenedAgain",
                              SND_PCM_TYPE_HW,
                              {"open 1", "close 1"},
                              {"open 1", "close 1", "open 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Images the player refuses -------------------------------------------

struct BadImageRow {
  const char* name;
  // Changes a valid image in place, keeping its size, so each row has a single reason to be
  // refused.
  std::function<void(std::vector<uint8_t>&)> spoil;
  DWORD flags;
};
void PrintTo(const BadImageRow& row, std::ostream* os) { *os << row.name; }

class BadImage : public AlsaSoundTest, public ::testing::WithParamInterface<BadImageRow> {};

TEST_P(BadImage, IsRefusedAndStopsWhatPlays) {
  AlsaSound& sound = Make();
  // A constant 1000 has no silent sample, so a loop that went on after the refusal would show in
  // any frame.
  const auto good = MakeImage(kMono16, std::vector<int>(300, 1000));
  ASSERT_TRUE(sound.PlaySound(good.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= kPeriod; });

  // The block ends where its RIFF chunk says, so any read past it is seen.
  std::vector<uint8_t> bad = MakeImage(kMono16, SpreadSamples(kMono16, 40), 0);
  GetParam().spoil(bad);
  EXPECT_FALSE(sound.PlaySound(bad.data(), nullptr, GetParam().flags));
  // A refused image also ends the sound before it. The stream itself goes on with silence, and the
  // chunk under way at the refusal may still carry the old sound.
  const size_t refusedAt = Frames();
  WaitUntil([&](FakeDevice& d) { return d.frames >= refusedAt + 3 * kPeriod; });
  const auto got = Written();
  for (size_t i = (refusedAt + kPeriod) * 2; i < got.size(); ++i)
    ASSERT_EQ(got[i], 0) << "sample " << i << " after the refusal";
  EXPECT_EQ(fake_.opens, 1);
}

// Little-endian, as RIFF sizes are: 81 becomes the bytes 81, 0, 0, 0. The vector must already
// reach at + 4.
void Put32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (8 * i));
}

// The offsets are those of a plain 44-byte WAVE header: format tag at 20, channels at 22, bits at
// 34, the data chunk's name at 36 and its size at 40. Forty 16-bit samples are 80 bytes, so a data
// size of 81 reaches one byte too far, and a RIFF size of 36 + 40 ends halfway through the data.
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
  snd_pcm_type_t type;
  std::function<void(FakeDevice&)> arrange;
  bool played;             // the synchronous PlaySound's result
  size_t framesDelivered;  // of the first sound (350 frames: chunks of 100, 100, 100, 50)
  uint64_t underruns, suspends, losses;
  int resumes;            // -1: not checked
  const char* logged;     // logged once; null: nothing at all
};
void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

class Fault : public AlsaSoundTest, public ::testing::WithParamInterface<FaultRow> {};

// The first sound meets the scripted fault; then the script is cleared and a second sound must
// play in full on the same player, whether the fault was recovered from or cost the stream.
TEST_P(Fault, EndsOrRecoversAsExpectedAndTheNextSoundPlays) {
  const FaultRow& row = GetParam();
  fake_.type = row.type;
  row.arrange(fake_);
  AlsaSound& sound = Make();
  const auto first = MakeImage(kMono16, SpreadSamples(kMono16, 350, 7));
  EXPECT_EQ(sound.PlaySound(first.data(), nullptr, SND_MEMORY), row.played);

  std::vector<int16_t> expected = ExpectedOutput(first, 0xFFFFFFFF);
  // Cuts the reference to the chunks that got through. A fault at write 2 leaves writes 0 and 1,
  // which are 200 frames.
  expected.resize(row.framesDelivered * 2);
  EXPECT_EQ(Slice(Written(), 0, row.framesDelivered), expected);
  const platform::AlsaSoundStatus status = sound.Status();
  EXPECT_EQ(status.underruns, row.underruns);
  EXPECT_EQ(status.suspends, row.suspends);
  EXPECT_EQ(status.deviceLosses, row.losses);
  if (row.resumes >= 0) EXPECT_EQ(fake_.resumes, row.resumes);
  // Only lines with these two beginnings count as shown, so other log output does not disturb a
  // row that expects none.
  const size_t shown = log_.CountIf([](const std::string& s) {
    return s.rfind("sound device", 0) == 0 || s.rfind("no sound device", 0) == 0;
  });
  EXPECT_EQ(shown, row.logged ? 1u : 0u);
  if (row.logged) EXPECT_EQ(LogLines(row.logged), 1u) << row.logged;

  {
    // Under the lock, since the worker is still alive and may be in a call that reads these.
    std::lock_guard<std::mutex> l(fake_.m);
    fake_.openResult = 0;
    fake_.setParamsResult = 0;
    fake_.writeFaults.clear();
    fake_.resumeOtherwise = 0;
    fake_.prepareResults.clear();
  }
  const size_t before = Frames();
  const auto second = MakeImage(kMono16, SpreadSamples(kMono16, 150, 8));
  ASSERT_TRUE(sound.PlaySound(second.data(), nullptr, SND_MEMORY));
  const auto got = Written();
  EXPECT_TRUE(SoundThenSilence(got, std::min(FirstSound(got, before), before + kPeriod),
                               ExpectedOutput(second, 0xFFFFFFFF)));
}

// The 350 frames delivered by the recovering rows mean that the refused chunk was sent again
// exactly once: a lost or doubled chunk would shift the samples behind it.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, Fault,
    ::testing::Values(
        // Written again into a new stream, for the reason AlsaOutput.h gives.
        FaultRow{"UnderrunOnASoundServerReplacesTheStream", SND_PCM_TYPE_IOPLUG,
                 [](FakeDevice& d) { d.writeFaults = {{1, -EPIPE}}; }, true, 350, 1, 0, 0, 0,
                 nullptr},
        FaultRow{"UnderrunOnACardIsPrepared", SND_PCM_TYPE_HW,
                 [](FakeDevice& d) { d.writeFaults = {{1, -EPIPE}}; }, true, 350, 1, 0, 0, 0,
                 nullptr},
        FaultRow{"SuspendResumedOnTheThirdTry", SND_PCM_TYPE_HW,
                 [](FakeDevice& d) {
                   // The same chunk fails three times, and each failure leads to one resume: two
                   // say try again and the third succeeds, so write 4 gets through. It counts as
                   // one suspend, not three.
                   d.writeFaults = {{1, -ESTRPIPE}, {2, -ESTRPIPE}, {3, -ESTRPIPE}};
                   d.resumeResults = {-EAGAIN, -EAGAIN, 0};
                 },
                 true, 350, 0, 1, 0, 3, nullptr},
        FaultRow{"SuspendOnADeviceWithoutResume", SND_PCM_TYPE_HW,
                 [](FakeDevice& d) {
                   // The very first write fails and resume is not supported. One try has to be
                   // enough to find that out, and the sound still plays from its first frame.
                   d.writeFaults = {{0, -ESTRPIPE}};
                   d.resumeOtherwise = -ENOSYS;
                 },
                 true, 350, 0, 1, 0, 1, nullptr},
        FaultRow{"DeviceVanishes", SND_PCM_TYPE_IOPLUG,
                 [](FakeDevice& d) { d.writeFaults = {{2, -ENODEV}}; }, false, 200, 0, 0, 1, 0,
                 "sound device lost"},
        FaultRow{"WriteFailsWithIoError", SND_PCM_TYPE_IOPLUG,
                 [](FakeDevice& d) { d.writeFaults = {{1, -EIO}}; }, false, 100, 0, 0, 1, 0,
                 "sound device lost"},
        FaultRow{"DeviceGoneWhenRecoveringAnUnderrun", SND_PCM_TYPE_HW,
                 [](FakeDevice& d) {
                   // Both counters move here: the underrun is noticed first, then the failing
                   // prepare turns it into a lost device. Only chunk 0 was delivered.
                   d.writeFaults = {{1, -EPIPE}};
                   d.prepareResults = {-ENODEV};
                 },
                 false, 100, 1, 0, 1, 0, "sound device lost"},
        FaultRow{"OpenFails", SND_PCM_TYPE_IOPLUG, [](FakeDevice& d) { d.openResult = -ENOENT; },
                 false, 0, 0, 0, 0, 0, "no sound device"},
        FaultRow{"DeviceRefusesTheFormat", SND_PCM_TYPE_IOPLUG,
                 [](FakeDevice& d) { d.setParamsResult = -EINVAL; }, false, 0, 0, 0, 0, 0,
                 "no sound device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AlsaSoundTest, WithoutADeviceEverySoundTriesAgainAndOnlyTheFirstFailureIsShown) {
  AlsaSound& sound = Make();
  fake_.openResult = -ENOENT;
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 50));
  for (int i = 0; i < 3; ++i) {
    // A synchronous sound waits for the outcome and reports the failure; the asynchronous one
    // below returns before the device is tried and so reports success.
    EXPECT_FALSE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
    EXPECT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    EXPECT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  }
  WaitUntil([](FakeDevice& d) { return d.opens >= 3; });
  EXPECT_TRUE(Written().empty());
  // One line for all the failed opens, so a machine without sound does not fill its log.
  EXPECT_EQ(LogLines("no sound device"), 1u);
  {
    std::lock_guard<std::mutex> l(fake_.m);
    fake_.openResult = 0;
  }
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  // Compared from frame 0, because none of the failed tries wrote anything.
  EXPECT_EQ(Slice(Written(), 0, 50), ExpectedOutput(image, 0xFFFFFFFF));
}

// --- Nobody waits for a device that does not answer -------------------------

TEST_F(AlsaSoundTest, PlaysAndStopsReturnWhileTheDeviceDoesNotAnswer) {
  AlsaSound& sound = Make();
  const auto first = MakeImage(kMono16, SpreadSamples(kMono16, 300, 1));
  const auto second = MakeImage(kMono16, SpreadSamples(kMono16, 300, 2));
  ASSERT_TRUE(sound.PlaySound(first.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  Freeze(true);
  WaitUntil([](FakeDevice& d) { return d.waiting > 0; });  // the worker is held in a call
  // Each of these would hang the test (and its watchdog would fail it) if it
  // waited for the worker.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
    // The last round has i = 49, which is odd, so the last sound asked for is first; the check at
    // the end relies on that.
    ASSERT_TRUE(sound.PlaySound((i % 2 ? first : second).data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    sound.SetVolume(0, 0xFFFFFFFF);
    WAVEOUTCAPSA caps{};
    ASSERT_EQ(sound.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  }
  {
    std::lock_guard<std::mutex> l(fake_.m);
    // Still the same single held call: none of the hundred plays and stops went into the device on
    // its own or started a second worker that did.
    EXPECT_EQ(fake_.waiting, 1);
  }
  // The last action wins once the device answers again.
  const size_t frozenAt = Frames();
  Freeze(false);
  WaitUntil([&](FakeDevice& d) { return d.frames >= frozenAt + 1000; });
  const auto got = Written();
  const auto once = ExpectedOutput(first, 0xFFFFFFFF);
  // Taken well behind the thaw, so chunks made before it are past. Of these last 600 frames the
  // first 300, one full round of the loop, are compared.
  const size_t tail = got.size() / 2 - 600;
  bool found = false;
  // The tail may begin anywhere in the loop, so each rotation is tried: phase 100 is frames 100 to
  // 299 followed by 0 to 99. A mixture with the other sound matches none of them.
  for (size_t phase = 0; phase < 300 && !found; ++phase) {
    std::vector<int16_t> rotated = Slice(once, phase, 300 - phase);
    const std::vector<int16_t> rest = Slice(once, 0, phase);
    rotated.insert(rotated.end(), rest.begin(), rest.end());
    found = Slice(got, tail, 300) == rotated;
  }
  EXPECT_TRUE(found) << "the last sound asked for is not the one that plays";
}

TEST_F(AlsaSoundTest, ClosingDoesNotWaitForADeviceThatDoesNotAnswer) {
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 300));
  ASSERT_TRUE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_LOOP));
  WaitUntil([](FakeDevice& d) { return d.frames >= 2 * kPeriod; });
  Freeze(true);
  WaitUntil([](FakeDevice& d) { return d.waiting > 0; });
  sound_.reset();  // would hang here if it joined the held worker
  EXPECT_EQ(LogLines("does not answer"), 1u);
  Freeze(false);
  // The worker left behind closes its stream once the device answers.
  WaitUntil([](FakeDevice& d) { return d.closes == 1; });
}

TEST_F(AlsaSoundTest, WithoutAWorkerThreadNothingPlaysAndNothingIsOpened) {
  // Set before the player is made, so that its thread start is the one to fail. The single failure
  // has to hold for both plays below, while a stop, having nothing to do, still succeeds.
  platform::FailNextThreadStarts(1);
  AlsaSound& sound = Make();
  const auto image = MakeImage(kMono16, SpreadSamples(kMono16, 50));
  EXPECT_FALSE(sound.PlaySound(image.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
  EXPECT_FALSE(sound.PlaySound(image.data(), nullptr, SND_MEMORY));
  EXPECT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
  EXPECT_EQ(fake_.opens, 0);
  EXPECT_EQ(LogLines("cannot start a thread"), 1u);
}

// --- Capabilities and the volume word --------------------------------------

struct NameRow {
  const char* name;
  std::vector<FakeDevice::Hint> hints;
  const char* shown;
};
void PrintTo(const NameRow& row, std::ostream* os) { *os << row.name; }

class DeviceName : public AlsaSoundTest, public ::testing::WithParamInterface<NameRow> {};

TEST_P(DeviceName, ComesFromTheFirstLineOfTheDefaultDescription) {
  fake_.hints = GetParam().hints;
  AlsaSound& sound = Make();
  WAVEOUTCAPSA caps;
  // Filled with a nonzero byte, so a field left unset or a name without its ending null shows up
  // instead of passing by luck.
  std::memset(&caps, 0x7F, sizeof caps);
  ASSERT_EQ(sound.GetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, GetParam().shown);
  // The field holds 32 characters with the ending null, which leaves 31 for the name.
  EXPECT_LE(std::strlen(caps.szPname), 31u);
  EXPECT_EQ(caps.dwSupport & (WAVECAPS_VOLUME | WAVECAPS_LRVOLUME),
            WAVECAPS_VOLUME | WAVECAPS_LRVOLUME);
  EXPECT_EQ(caps.wChannels, 2);
}

// The letters and 0123 make 30 characters. A blank in place 31 is dropped, and a two-byte UTF-8
// character starting there is left out whole, because its second byte would not fit. The hint's
// name has to be exactly "default"; one that only begins with it does not count.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, DeviceName,
    ::testing::Values(
        NameRow{
            "FirstLineOnly",
            {{"null", "Discard all samples"}, {"default", "HDA Intel PCH\nDefault Audio Device"}},
            "HDA Intel PCH"},
        NameRow{"SoundServerByItsName",
                {{"default", "Playback/recording through the PulseAudio sound server"}},
                "PulseAudio sound server"},
        NameRow{"CutTo31", {{"default", "Default output of the first card in it"}},
                "Default output of the first car"},
        NameRow{"TrailingBlankAtTheCutDropped", {{"default", "abcdefghijklmnopqrstuvwxyz0123 4567"}},
                "abcdefghijklmnopqrstuvwxyz0123"},
        NameRow{"CutBeforeASplitCharacter",
                {{"default", "abcdefghijklmnopqrstuvwxyz0123\xC3\xA9tail"}},
                "abcdefghijklmnopqrstuvwxyz0123"},
        NameRow{"OtherDevicesOnly", {{"default:CARD=PCH", "HDA Intel PCH"}}, "ALSA default output"},
        NameRow{"DefaultWithoutDescription", {{"default", nullptr}}, "ALSA default output"},
        NameRow{"NoHints", {}, "ALSA default output"}),
    [](const auto& info) { return std::string(info.param.name); });

// A new player starts at full volume on both sides, and the word is given back bit for bit, not
// rounded to the steps of some mixer.
TEST_F(AlsaSoundTest, VolumeWordIsKeptWhole) {
  AlsaSound& sound = Make();
  DWORD volume = 0;
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  ASSERT_EQ(sound.SetVolume(0, 0x12345678), MMSYSERR_NOERROR);
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x12345678u);
}

TEST_F(AlsaSoundTest, OnlyDeviceZeroExists) {
  AlsaSound& sound = Make();
  WAVEOUTCAPSA caps{};
  // A marker value: the refused call for device 1 must leave it as it is.
  DWORD volume = 0x55;
  EXPECT_EQ(sound.GetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(sound.GetVolume(1, &volume), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(sound.SetVolume(1, 0), MMSYSERR_BADDEVICEID);
  // One byte short of the structure is refused rather than filled in part.
  EXPECT_EQ(sound.GetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(sound.GetDevCaps(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
  EXPECT_EQ(sound.GetVolume(0, nullptr), MMSYSERR_INVALPARAM);
  EXPECT_EQ(volume, 0x55u);
  ASSERT_EQ(sound.GetVolume(0, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu) << "device 1's write reached device 0";
}

// --- The stream's name for the sound server --------------------------------

struct NamingRow {
  const char* name;
  std::vector<std::pair<const char*, const char*>> userSet;  // before the program names itself
  // Only the variables listed are checked, so a row names just those that matter to its case.
  std::vector<std::pair<const char*, const char*>> after;    // null: unset
};
void PrintTo(const NamingRow& row, std::ostream* os) { *os << row.name; }

// Needs neither player nor device: NameStreamsAfter works on the environment of the process.
class Naming : public ::testing::TestWithParam<NamingRow> {};

constexpr const char* kName = "PULSE_PROP_OVERRIDE_application.name";
constexpr const char* kIcon = "PULSE_PROP_OVERRIDE_application.icon_name";
constexpr const char* kPlainName = "PULSE_PROP_application.name";
constexpr const char* kPipeWire = "PIPEWIRE_PROPS";

TEST_P(Naming, StreamsAreNamedAfterTheProgramUnlessTheUserNamedThem) {
  // Cleared first, because values from the shell that runs the tests would look like the user's
  // own settings.
  for (const char* v : {kName, kIcon, kPlainName, kPipeWire, "PULSE_PROP_application.icon_name"}) unsetenv(v);
  for (const auto& [variable, value] : GetParam().userSet) setenv(variable, value, 1);
  platform::NameStreamsAfter("Tirvel", "org.pelorin.Tirvel");
  for (const auto& [variable, value] : GetParam().after) {
    if (value)
      EXPECT_STREQ(std::getenv(variable), value) << variable;
    else
      EXPECT_EQ(std::getenv(variable), nullptr) << variable;
  }
  // The environment belongs to the whole test process, so what this row set must not reach the
  // next one.
  for (const char* v : {kName, kIcon, kPlainName, kPipeWire}) unsetenv(v);
}

// Each of the user's settings holds back only its own counterpart. A plain name keeps the name
// override unset, since an override would win over it, and the user's PIPEWIRE_PROPS stays as
// written, without the program's name merged in, while the PulseAudio name is still set.
INSTANTIATE_TEST_SUITE_P(
    AlsaSound, Naming,
    ::testing::Values(
        NamingRow{"NothingSet",
                  {},
                  {{kName, "Tirvel"},
                   {kIcon, "org.pelorin.Tirvel"},
                   {kPipeWire, "{ application.name = \"Tirvel\" application.icon-name = \"org.pelorin.Tirvel\" }"}}},
        NamingRow{"UserOverrodeTheName", {{kName, "Chosen"}}, {{kName, "Chosen"}, {kIcon, "org.pelorin.Tirvel"}}},
        NamingRow{"UserSetThePlainName", {{kPlainName, "Mine"}}, {{kName, nullptr}, {kPlainName, "Mine"}}},
        NamingRow{"UserSetPipeWiresProperties", {{kPipeWire, "{ node.latency = 1024/48000 }"}},
                  {{kPipeWire, "{ node.latency = 1024/48000 }"}, {kName, "Tirvel"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
