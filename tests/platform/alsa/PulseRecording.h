// Recording the private PulseAudio server's null sink "ci" (started by
// tests/support/with-pulse.sh) and finding the sounding stretches in it.
#pragma once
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
#include <vector>

extern char** environ;

namespace alsatest {

constexpr int kRecordRate = 48000;
constexpr int kActive = 2000;  // above this the tone sounds; it rises past it within 20 µs
constexpr int kQuiet = 100;

inline std::string Output(const std::string& command) {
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
      std::filesystem::temp_directory_path() / ("pulse-rec-" + std::to_string(getpid()));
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
inline std::vector<Segment> Sounding(const std::vector<int16_t>& s) {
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

inline int Peak(const std::vector<int16_t>& s, size_t begin, size_t end) {
  int peak = 0;
  for (size_t i = begin; i < end && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

inline std::vector<size_t> RisingCrossings(const std::vector<int16_t>& s, Segment within) {
  std::vector<size_t> out;
  for (size_t i = within.begin + 1; i < within.end && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) out.push_back(i);
  return out;
}

inline std::string Describe(const std::vector<Segment>& segments) {
  std::ostringstream out;
  for (const Segment& g : segments)
    out << "[" << g.begin << ", " << g.end << ") " << g.Length() * 1000.0 / kRecordRate << " ms; ";
  return out.str();
}

}  // namespace alsatest
