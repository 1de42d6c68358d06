// Run by tests/support/with-pulse.sh: plays through the real backend into a
// PulseAudio null sink while `parec` records the sink's monitor, then looks
// at the recording. The sink has a long fixed latency, so everything here is
// judged on what was recorded, never on when.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AlsaSound.h"
#include "TestImages.h"
#include "Watchdog.h"

extern char** environ;

// libpulse is not built with ThreadSanitizer: its own atomics order its
// threads where the sanitizer cannot see them, so races it reports inside
// libpulse are noise. A race in our code carries no libpulse frame and
// still shows.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulse\n"; }

namespace {

using namespace std::chrono_literals;

constexpr const char* kProgramName = "Pelorin2 sound test";
constexpr int kRecordRate = 48000;
constexpr int kAmplitude = 16000;
constexpr int kActive = 2000;  // above this the tone sounds; it rises past it within 20 µs
constexpr int kQuiet = 100;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// `parec` writing the monitor of the sink "ci" as raw stereo S16 at 48 kHz.
class Recorder {
 public:
  explicit Recorder(std::string path) : path_(std::move(path)) {
    std::vector<std::string> args = {
        "parec",        "-d",           "ci.monitor",        "--raw", "--format=s16le",
        "--rate=48000", "--channels=2", "--latency-msec=20", path_};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    started_ = posix_spawnp(&pid_, "parec", nullptr, nullptr, argv.data(), environ) == 0;
  }
  ~Recorder() { Finish(); }
  bool Started() const { return started_; }
  uintmax_t Bytes() const {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path_, error);
    return error ? 0 : size;
  }
  void Finish() {
    if (!started_) return;
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    started_ = false;
  }
  // Left and right channels.
  std::vector<int16_t> Channel(int side) const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) {
      const size_t at = 4 * i + 2 * size_t(side);
      out[i] = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    }
    return out;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
  bool started_ = false;
};

// A folder of this run's own, removed however the test ends.
struct Scratch {
  const std::string path =
      std::filesystem::temp_directory_path() / ("alsa-pulse-" + std::to_string(getpid()));
  Scratch() { std::filesystem::create_directories(path); }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

struct Segment {
  size_t begin, end;  // sample indices, end exclusive
  size_t Length() const { return end - begin; }
};

// Stretches where the tone sounds; a dip shorter than a millisecond (a zero
// crossing) does not split one.
std::vector<Segment> Sounding(const std::vector<int16_t>& s) {
  std::vector<Segment> out;
  const size_t bridge = kRecordRate / 1000;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(int(s[i])) <= kActive) continue;
    if (!out.empty() && i - out.back().end < bridge)
      out.back().end = i + 1;
    else
      out.push_back({i, i + 1});
  }
  return out;
}

int Peak(const std::vector<int16_t>& s, size_t begin, size_t end) {
  int peak = 0;
  for (size_t i = begin; i < end && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

std::vector<size_t> RisingCrossings(const std::vector<int16_t>& s, Segment within) {
  std::vector<size_t> out;
  for (size_t i = within.begin + 1; i < within.end && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) out.push_back(i);
  return out;
}

std::string Describe(const std::vector<Segment>& segments) {
  std::ostringstream out;
  for (const Segment& g : segments)
    out << "[" << g.begin << ", " << g.end << ") " << g.Length() * 1000.0 / kRecordRate << " ms; ";
  return out.str();
}

TEST(PulseSink, OneShotPlaysWholeLoopRunsWithoutGapAndStopSilences) {
  alsatest::Watchdog watchdog("pulse sink recording", 90s);
  ASSERT_NE(std::getenv("PULSE_TEST_SINK"), nullptr)
      << "run me through tests/support/with-pulse.sh";
  const Scratch scratch;
  Recorder recorder(scratch.path + "/monitor.raw");
  ASSERT_TRUE(recorder.Started());
  while (recorder.Bytes() < uintmax_t(kRecordRate) * 4 / 2) std::this_thread::sleep_for(10ms);

  const alsatest::Format format{1, 96000, 16};
  // A 1000 Hz sine: 96 frames a period, so a 50 ms image loops seamlessly.
  // The one-shot ends in 50 ms of 2000 Hz, to tell its end in the recording.
  std::vector<int> tone = alsatest::Sine(format, 14400, 1000, kAmplitude);
  const std::vector<int> end = alsatest::Sine(format, 4800, 2000, kAmplitude);
  tone.insert(tone.end(), end.begin(), end.end());
  const auto burst = alsatest::MakeImage(format, tone);
  const auto loop = alsatest::MakeImage(format, alsatest::Sine(format, 4800, 1000, kAmplitude));
  std::string sinkInputs;
  platform::AlsaSoundStatus status;
  {
    platform::AlsaSound sound(kProgramName);
    sound.SetVolume(0, 0x7FFFFFFF);                                   // left full, right at half
    ASSERT_TRUE(sound.PlaySound(burst.data(), nullptr, SND_MEMORY));  // 200 ms, waited for
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(sound.PlaySound(loop.data(), nullptr, SND_MEMORY | SND_ASYNC | SND_LOOP));
    std::this_thread::sleep_for(1500ms);
    sinkInputs = Output("pactl list sink-inputs");
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(sound.PlaySound(nullptr, nullptr, 0));
    status = sound.Status();
    // Well past the sink's latency, so that any sound left would be recorded.
    std::this_thread::sleep_for(3s);
  }
  recorder.Finish();

  EXPECT_NE(sinkInputs.find(std::string("application.name = \"") + kProgramName + "\""),
            std::string::npos)
      << sinkInputs;
  EXPECT_EQ(status.underruns, 0u);
  EXPECT_EQ(status.deviceLosses, 0u);

  const std::vector<int16_t> left = recorder.Channel(0);
  const std::vector<int16_t> right = recorder.Channel(1);
  const std::vector<Segment> segments = Sounding(left);
  ASSERT_EQ(segments.size(), 2u) << Describe(segments);
  const Segment& once = segments[0];
  const Segment& looped = segments[1];

  // The synchronous sound was heard to its last period before the call
  // returned and stopped the stream: it closes with 50 ms of 2000 Hz. (Its
  // first tens of milliseconds may be missing and leave a glitch: the null
  // sink loses the start of every stream, aplay's too.)
  const std::vector<size_t> onceCrossings = RisingCrossings(left, once);
  size_t tailFrom = 0;
  for (size_t k = 1; k < onceCrossings.size(); ++k)
    if (std::abs(int(onceCrossings[k] - onceCrossings[k - 1]) - 48) <= 1)
      tailFrom = onceCrossings[k];
  ASSERT_NE(tailFrom, 0u) << "no 1000 Hz part in " << Describe(segments);
  EXPECT_NEAR(double(once.end - tailFrom), 0.05 * kRecordRate, 0.001 * kRecordRate)
      << Describe(segments);
  for (size_t k = 1; k < onceCrossings.size(); ++k)
    if (onceCrossings[k - 1] >= tailFrom)
      EXPECT_NEAR(double(onceCrossings[k] - onceCrossings[k - 1]), 24.0, 1.0)
          << "crossing at " << onceCrossings[k];

  // The loop, past its start: every millisecond reaches the tone's peak (no
  // gap at a seam) and rising zero crossings come 48 samples apart (a
  // steady 1000 Hz, no sample lost or repeated).
  EXPECT_GE(looped.Length(), size_t(kRecordRate)) << Describe(segments);
  const size_t period = kRecordRate / 1000;
  const Segment steady{looped.begin + kRecordRate / 10, looped.end - 2 * period};
  for (size_t at = steady.begin; at + period < steady.end; at += period)
    ASSERT_GE(Peak(left, at, at + period), kAmplitude * 9 / 10)
        << "dip at " << at << " (" << Describe(segments) << ")";
  const std::vector<size_t> loopCrossings = RisingCrossings(left, steady);
  for (size_t k = 1; k < loopCrossings.size(); ++k)
    ASSERT_NEAR(double(loopCrossings[k] - loopCrossings[k - 1]), 48.0, 1.0)
        << "crossing at " << loopCrossings[k];
  EXPECT_GE(loopCrossings.size(), 900u);

  // The gain inside the player: right at half of left.
  const int peakLeft = Peak(left, steady.begin, steady.end);
  const int peakRight = Peak(right, steady.begin, steady.end);
  EXPECT_NEAR(peakLeft, kAmplitude, kAmplitude * 0.03);
  EXPECT_NEAR(peakRight, kAmplitude / 2, kAmplitude * 0.03);

  // After the stop, silence to the end of a recording that went on well
  // past the sink's latency.
  ASSERT_GE(left.size() - looped.end, size_t(kRecordRate) / 2) << Describe(segments);
  EXPECT_LE(Peak(left, looped.end + period, left.size()), kQuiet);
  EXPECT_LE(Peak(right, looped.end + period, right.size()), kQuiet);
  EXPECT_LE(Peak(left, 0, once.begin), kQuiet);
}

}  // namespace
