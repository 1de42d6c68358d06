/*
 * Replaces the non-throwing array new so that one request of the armed size returns null and
 * disarms itself; other requests go to the throwing form.
 */
#include "FailingAllocation.h"

#include <new>

namespace tirvel::testing {
std::atomic<size_t> g_failNothrowArrayOfSize{0};
}  // namespace tirvel::testing

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  size_t failing = size;
  // The exchange matches the armed size and clears it in one atomic step, so a second request of
  // that size goes through.
  if (size != 0 && tirvel::testing::g_failNothrowArrayOfSize.compare_exchange_strong(failing, 0))
    return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
