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

}  // namespace platform
