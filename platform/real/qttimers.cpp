// Timers on Qt's event loop.
#include "qttimers.h"

namespace chompo {

QtTimer::QtTimer(const char* name, int interval, Handler handler) : name_(name), interval_(interval) {
  // The default coarse timers snap to 25-100 ms boundaries; the ghost beat would drift.
  timer_.setTimerType(Qt::PreciseTimer);
  if (interval_ > 0) timer_.setInterval(interval_);
  QObject::connect(&timer_, &QTimer::timeout, handler);
}

void QtTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    timer_.stop();
    return;
  }
  // start() on a running QTimer restarts its count: enabling an enabled timer must not delay its tick.
  if (interval_ > 0 && !timer_.isActive()) timer_.start();
}

void QtTimer::SetInterval(int milliseconds) {
  // setInterval() restarts a running QTimer even with the same value.
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (interval_ <= 0) {
    // A QTimer of 0 ms fires whenever the loop is idle; ours never ticks.
    timer_.stop();
    return;
  }
  timer_.setInterval(interval_);  // restarts the count if running
  if (enabled_ && !timer_.isActive()) timer_.start();
}

Timer* QtTimerBackend::CreateTimer(const char* name, int interval, Timer::Handler handler) {
  timers_.push_back(std::make_unique<QtTimer>(name, interval, handler));
  return timers_.back().get();
}

}  // namespace chompo
