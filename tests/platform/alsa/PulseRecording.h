// Recording the private PulseAudio server's null sink "ci" (started by
// tests/support/with-pulse.sh at 44100 Hz), controlling that server, and
// finding the sounding stretches in what it heard.
//
// parec records at its default latency, as a recorder or a Bluetooth sink
// would ask: the sink then sleeps long when it has no stream, which is what
// shows a stream that starts slowly.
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace alsatest {

constexpr int kRecordRate = 44100;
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

// This run's server, through tests/support/pulse-server.sh: "start" (returns
// once it answers), "stop", "kill", "freeze", "thaw". True when it succeeded.
inline bool Server(const std::string& action) {
  const char* script = std::getenv("PULSE_TEST_SERVER");
  if (!script) return false;
  return std::system(("'" + std::string(script) + "' " + action + " >/dev/null 2>&1").c_str()) == 0;
}

// The server's sink inputs as `pactl list sink-inputs` lists them: each a map
// of its "Field: value" lines ("Corked" -> "no") and of its properties
// ("application.name" -> "Tirvel").
inline std::vector<std::map<std::string, std::string>> SinkInputs() {
  std::vector<std::map<std::string, std::string>> out;
  std::istringstream in(Output("LC_ALL=C pactl list sink-inputs 2>/dev/null"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Sink Input #", 0) == 0) {
      out.emplace_back();
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (out.empty() || first == std::string::npos) continue;
    line.erase(0, first);
    const size_t quoted = line.find(" = \"");
    const size_t colon = line.find(": ");
    if (quoted != std::string::npos && line.back() == '"')
      out.back()[line.substr(0, quoted)] = line.substr(quoted + 4, line.size() - quoted - 5);
    else if (colon != std::string::npos)
      out.back()[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return out;
}

// `parec` writing the monitor of the sink "ci" (or another source) as raw S16
// at 44100 Hz, stereo unless asked for one channel, at the server's default
// latency unless asked for another (in milliseconds).
class Recorder {
 public:
  explicit Recorder(std::string path, int channels = 2, std::string source = "ci.monitor", int latencyMs = 0)
      : path_(std::move(path)), channels_(channels) {
    std::vector<std::string> args = {"parec",         "-d",
                                     source,          "--raw",
                                     "--format=s16le", "--rate=44100",
                                     "--channels=" + std::to_string(channels), path_};
    if (latencyMs > 0) args.insert(args.end() - 1, "--latency-msec=" + std::to_string(latencyMs));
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
  // One channel: 0 left, 1 right.
  std::vector<int16_t> Channel(int side) const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frame = 2 * size_t(channels_);
    std::vector<int16_t> out(bytes.size() / frame);
    for (size_t i = 0; i < out.size(); ++i) {
      const size_t at = frame * i + 2 * size_t(side);
      out[i] = int16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    }
    return out;
  }

 private:
  std::string path_;
  int channels_;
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

// Where a tone that repeats every `period` samples breaks: each n in
// [begin, end) with s[n] != s[n - period].
inline std::vector<size_t> Breaks(const std::vector<int16_t>& s, size_t period, size_t begin, size_t end) {
  std::vector<size_t> out;
  for (size_t n = std::max(begin, period); n < end && n < s.size(); ++n)
    if (s[n] != s[n - period]) out.push_back(n);
  return out;
}

// The longest run of samples in [begin, end) whose level stays at or below
// `quiet`, in samples.
inline size_t LongestQuiet(const std::vector<int16_t>& s, size_t begin, size_t end, int quiet = kQuiet) {
  size_t longest = 0, run = 0;
  for (size_t n = begin; n < end && n < s.size(); ++n) {
    run = std::abs(int(s[n])) <= quiet ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

inline std::string Describe(const std::vector<Segment>& segments) {
  std::ostringstream out;
  for (const Segment& g : segments)
    out << "[" << g.begin << ", " << g.end << ") " << g.Length() * 1000.0 / kRecordRate << " ms; ";
  return out.str();
}

}  // namespace alsatest
