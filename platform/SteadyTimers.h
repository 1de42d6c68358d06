// The timer backend of the programs: each timer runs on a thread of its own
// against the steady clock, its calls due at whole multiples of its delay
// from the start (a slow call does not shift the later ones).
#pragma once
#include <memory>

#include "MMTimer.h"

namespace platform {

std::unique_ptr<TimerService> MakeSteadyTimers();

}  // namespace platform
