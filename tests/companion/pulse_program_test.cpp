// The Tirvel program itself (tirvel_probe: its start-up with a line protocol
// on standard input) on a private PulseAudio server
// (tests/support/with-pulse.sh): what the server and the user are shown of
// it, what it prints when the server dies and comes back, and how fast it
// ends when the server is frozen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "alsa/PulseRecording.h"

namespace {

using alsatest::Server;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Starts the probe as a child process with pipes on its standard input and output, and checks it
// from two sides: what the child itself prints, and what the sound server lists under the child's
// process id. Both tests take the same path: spawn, wait until a stream of that process plays
// uncorked, disturb the server, send "close" and collect the exit status. Standard error goes to a
// scratch file instead of a pipe, so it can be read whole once the child has ended. Time limits
// run on the steady clock, which changes of the wall time do not touch.
double Since(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// A running Tirvel, killed if a test leaves it running.
class Tirvel {
 public:
  // When a pipe or the spawn fails, pid_ is left at -1, so a test must check Pid() before it uses
  // the object.
  explicit Tirvel(const std::string& errors) : errors_(errors) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added, so the pipe ends close only after their
    // duplicates are in place. A child that kept in[1] would never see the end of its own input.
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    char* argv[] = {const_cast<char*>(TIRVEL_PROBE), nullptr};
    if (posix_spawn(&pid_, TIRVEL_PROBE, &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must close here too: while this process held out[1], ReadLine could not see
    // end of file after the child died and would wait out its limit.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Tirvel() {
    // The test for a positive pid matters: kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
  }

  pid_t Pid() const { return pid_; }
  void Send(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(input_, text.data(), text.size());
  }
  // Reads one byte at a time, so that nothing after the newline is taken and the next line stays
  // in the pipe for the next call. The limit covers the whole line: with 5000 ms given and 1200 ms
  // used, the next poll waits at most 3800 ms. A part of a line is dropped on timeout or end of
  // file.
  std::optional<std::string> ReadLine(milliseconds limit) {
    std::string line;
    const Clock::time_point until = Clock::now() + limit;
    for (;;) {
      pollfd fd{output_, POLLIN, 0};
      const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
      if (left <= 0 || poll(&fd, 1, int(left)) <= 0) return std::nullopt;
      char c;
      if (read(output_, &c, 1) != 1) return std::nullopt;
      if (c == '\n') return line;
      line += c;
    }
  }
  // The exit status once it has ended, waiting up to `limit`.
  std::optional<int> WaitExit(milliseconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    do {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child is reaped now and its number may be given out again, so the destructor must
        // not kill it. The status is returned raw, for WIFEXITED and WEXITSTATUS.
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(milliseconds(2));
    } while (Clock::now() < until);
    return std::nullopt;
  }
  // What it printed on standard error, line by line.
  std::vector<std::string> Errors() const {
    std::ifstream in(errors_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string errors_;
  pid_t pid_ = -1;
  int input_ = -1, output_ = -1;
};

// Its stream on the server while it plays (not corked).
std::optional<std::map<std::string, std::string>> PlayingStream(pid_t pid) {
  // Looking up a missing key yields an empty string, so an entry without a process id or corked
  // state does not match.
  for (auto& input : alsatest::SinkInputs())
    if (input["application.process.id"] == std::to_string(pid) && input["Corked"] == "no") return input;
  return std::nullopt;
}

std::optional<std::map<std::string, std::string>> WaitUntilPlaying(pid_t pid, seconds limit) {
  const Clock::time_point until = Clock::now() + limit;
  do {
    if (auto stream = PlayingStream(pid)) return stream;
    std::this_thread::sleep_for(milliseconds(50));
  } while (Clock::now() < until);
  return std::nullopt;
}

// The first line of the description that ALSA's hints give "default", as
// `aplay -L` lists it.
std::string DefaultDescription() {
  // Takes the line right after one that is exactly "default", without its indent: "default"
  // followed by "    Some server" gives "Some server". Without such an entry the result is empty.
  std::istringstream in(alsatest::Output("aplay -L 2>/dev/null"));
  bool found = false;
  for (std::string line; std::getline(in, line);) {
    if (!found) {
      found = line == "default";
      continue;
    }
    line.erase(0, line.find_first_not_of(' '));
    return line;
  }
  return {};
}

class TirvelOnPulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("PULSE_TEST_SINK")) GTEST_SKIP() << "needs tests/support/with-pulse.sh";
    // The child inherits this environment when it is spawned, so both changes must come before a
    // Tirvel is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("PELORIN_SOUND_LOG");  // what a user sees by default
  }
  // Runs after a failed assertion too, so a frozen server does not carry over into the next test.
  void TearDown() override { Server("thaw"); }
  alsatest::Scratch scratch_;
};

TEST_F(TirvelOnPulseTest, NamedStreamDeviceNameAndOneLineForALostServer) {
  Tirvel tirvel(scratch_.path + "/errors.txt");
  ASSERT_GT(tirvel.Pid(), 0);
  auto stream = WaitUntilPlaying(tirvel.Pid(), seconds(10));
  ASSERT_TRUE(stream.has_value()) << "Tirvel's stream never played";
  std::printf("sink input: application.name \"%s\", application.icon_name \"%s\", Corked: %s\n",
              (*stream)["application.name"].c_str(), (*stream)["application.icon_name"].c_str(),
              (*stream)["Corked"].c_str());
  EXPECT_EQ((*stream)["application.name"], "Tirvel");
  EXPECT_EQ((*stream)["application.icon_name"], "org.pelorin.Tirvel");

  tirvel.Send("name");
  const std::optional<std::string> name = tirvel.ReadLine(seconds(5));
  ASSERT_TRUE(name.has_value());
  std::printf("device name: \"%s\"\n", name->c_str());
  // The server that ALSA's description of "default" names, as a user knows it.
  const std::string description = DefaultDescription();
  EXPECT_EQ(*name, "PulseAudio sound server");
  // Compares only the end of the description. The min keeps substr in range: a 10-character
  // description against the 23-character name starts at 0 and simply differs.
  EXPECT_EQ(description.substr(description.size() - std::min(description.size(), name->size())), *name)
      << description;

  ASSERT_TRUE(Server("kill"));
  std::this_thread::sleep_for(milliseconds(1500));
  ASSERT_TRUE(Server("start"));
  const Clock::time_point restarted = Clock::now();
  EXPECT_TRUE(WaitUntilPlaying(tirvel.Pid(), seconds(5)).has_value()) << "the tone did not come back";
  std::printf("playing again %.2f s after the server came back\n", Since(restarted));

  tirvel.Send("close");
  const std::optional<int> status = tirvel.WaitExit(seconds(5));
  ASSERT_TRUE(status.has_value()) << "Tirvel did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  // One line for the loss, nothing of ALSA's chatter.
  size_t ours = 0, losses = 0;
  for (const std::string& line : tirvel.Errors()) {
    std::printf("stderr: %s\n", line.c_str());
    // Searching backwards from position 0 can match only at the start of the line, so this counts
    // lines with that prefix.
    ours += line.rfind("tirvel_probe: ", 0) == 0;
    losses += line.find("went away") != std::string::npos;
    EXPECT_EQ(line.find("ALSA"), std::string::npos) << line;
  }
  EXPECT_EQ(losses, 1u);
  EXPECT_EQ(ours, 1u);
}

TEST_F(TirvelOnPulseTest, EndsAtOnceWhileTheServerIsFrozen) {
  Tirvel tirvel(scratch_.path + "/errors.txt");
  ASSERT_GT(tirvel.Pid(), 0);
  ASSERT_TRUE(WaitUntilPlaying(tirvel.Pid(), seconds(10)).has_value());
  std::this_thread::sleep_for(seconds(1));
  ASSERT_TRUE(Server("freeze"));
  const Clock::time_point closed = Clock::now();
  tirvel.Send("close");
  // The wait is far longer than the one second allowed below, so a slow end is reported with its
  // time.
  const std::optional<int> status = tirvel.WaitExit(seconds(10));
  const double took = Since(closed);
  // Thawed only after the time is taken, and before the assertion that may leave the test.
  Server("thaw");
  ASSERT_TRUE(status.has_value()) << "Tirvel still runs 10 s after its dialog was closed";
  std::printf("closed with the server frozen: ended after %.0f ms\n", 1000 * took);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  EXPECT_LT(took, 1.0);
}

}  // namespace
