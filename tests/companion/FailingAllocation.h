// Lets a test make the next non-throwing array allocation of one size fail,
// as a machine out of memory would.
#pragma once
#include <atomic>
#include <cstddef>

namespace tirvel::testing {

// 0: no allocation fails.
extern std::atomic<size_t> g_failNothrowArrayOfSize;

}  // namespace tirvel::testing
