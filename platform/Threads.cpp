#include "Threads.h"

#include <atomic>
#include <system_error>

#include "Log.h"

namespace platform {
namespace {
std::atomic<int> failuresAhead{0};
}

bool StartThread(std::thread& thread, std::function<void()> body) {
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

}  // namespace platform
