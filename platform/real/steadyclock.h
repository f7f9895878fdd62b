// The process's one monotonic clock, for every span the program measures in real time.
#pragma once

#include "facade.h"

namespace chompo {

// Started at its first use; shared by everything in the process, so spans measured by different parts agree.
ElapsedClock& SteadyClock();

}  // namespace chompo
