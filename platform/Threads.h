// Starting the platform's own threads without exceptions: a system that
// cannot create one more thread makes the step that needed it fail, as any
// other refusal of a resource would.
#pragma once
#include <functional>
#include <thread>

namespace platform {

// Starts `body` on `thread`; false, with nothing started, when the system
// refuses a new thread.
bool StartThread(std::thread& thread, std::function<void()> body);

// For tests: the next `count` calls of StartThread fail as a refusal would.
void FailNextThreadStarts(int count);

// A descriptor that one thread polls on (with others of its own) and any
// thread makes readable, to end that thread's wait early.
class Waker {
 public:
  Waker();
  ~Waker();
  Waker(const Waker&) = delete;
  Waker& operator=(const Waker&) = delete;

  // -1 when the system gave none; waits then end by their time alone.
  int Fd() const { return fd_; }
  void Wake();
  // Empties it after a wait it ended.
  void Drain();
  // Sleeps until woken or `timeoutMs` has passed (negative: no limit, or
  // 50 ms without a descriptor).
  void Wait(int timeoutMs);

 private:
  int fd_ = -1;
};

}  // namespace platform
