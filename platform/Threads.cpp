/*
 * Turns a refused thread start into a false return, and lets a thread's wait be cut short through
 * an eventfd counter. Wake adds to the counter, and the descriptor stays readable until Drain
 * reads it back to zero. A wake sent before the wait begins therefore still ends it, and several
 * merge into one.
 */
#include "Threads.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>

#include "Log.h"

namespace platform {
namespace {
std::atomic<int> failuresAhead{0};
}

bool StartThread(std::thread& thread, std::function<void()> body) {
  // A failed exchange reloads ahead, so two concurrent calls never use up the same planned
  // failure.
  for (int ahead = failuresAhead.load(); ahead > 0;)
    if (failuresAhead.compare_exchange_weak(ahead, ahead - 1)) {
      Log("cannot start a thread: Resource temporarily unavailable");
      return false;
    }
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error& error) {
    Log(std::string("cannot start a thread: ") + error.what());
    return false;
  }
}

void FailNextThreadStarts(int count) { failuresAhead.store(count); }

Waker::Waker() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Waker::~Waker() {
  if (fd_ >= 0) close(fd_);
}

void Waker::Wake() {
  const uint64_t one = 1;
  if (fd_ >= 0) [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
}

void Waker::Drain() {
  uint64_t count;
  if (fd_ >= 0) [[maybe_unused]] const ssize_t n = read(fd_, &count, sizeof count);
}

void Waker::Wait(int timeoutMs) {
  // Without a descriptor Wake cannot end the sleep, so it is kept short: 200 becomes 50.
  if (fd_ < 0) timeoutMs = timeoutMs < 0 ? 50 : std::min(timeoutMs, 50);
  pollfd fd{fd_, POLLIN, 0};
  if (poll(&fd, fd_ >= 0 ? 1 : 0, timeoutMs) > 0) Drain();
}

}  // namespace platform
