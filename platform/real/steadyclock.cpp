// The process's monotonic clock over QElapsedTimer.
#include "steadyclock.h"

#include <QElapsedTimer>

namespace chompo {

namespace {

class QtSteadyClock final : public ElapsedClock {
 public:
  QtSteadyClock() { since_.start(); }
  std::int64_t Milliseconds() const override { return since_.elapsed(); }

 private:
  QElapsedTimer since_;
};

}  // namespace

ElapsedClock& SteadyClock() {
  static QtSteadyClock clock;  // thread-safe start since C++11
  return clock;
}

}  // namespace chompo
