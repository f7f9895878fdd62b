// Timers on Qt's event loop.
#include "qttimers.h"

namespace chompo {

QtTimer::QtTimer(const char* name, int interval, Handler handler, std::uint64_t* order)
    : name_(name), handler_(handler), interval_(interval), backend_order_(order) {
  // The default coarse timers snap to 25-100 ms boundaries; the ghost beat would drift.
  timer_.setTimerType(Qt::PreciseTimer);
  lead_.setTimerType(Qt::PreciseTimer);
  lead_.setSingleShot(true);
  if (interval_ > 0) timer_.setInterval(interval_);
  // Qt puts a repeating timer back in its queue before it delivers the tick, behind any due at the same
  // instant: counting the repeat first keeps the order of ties the same as Qt's.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    Counted();
    handler_();
  });
  QObject::connect(&lead_, &QTimer::timeout, [this] {
    // The repeating count runs from this tick on; it is late only by however late this tick was handled.
    StartRepeating();
    handler_();
  });
}

void QtTimer::StartRepeating() {
  timer_.start();
  Counted();
}

void QtTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) {
    timer_.stop();
    lead_.stop();
    return;
  }
  // start() on a running QTimer restarts its count: enabling an enabled timer must not delay its tick.
  if (interval_ > 0 && !Counting()) StartRepeating();
}

void QtTimer::SetInterval(int milliseconds) {
  // setInterval() restarts a running QTimer even with the same value.
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  lead_.stop();  // a new interval counts from now in full
  if (interval_ <= 0) {
    // A QTimer of 0 ms fires whenever the loop is idle; ours never ticks.
    timer_.stop();
    return;
  }
  timer_.setInterval(interval_);  // restarts the count if running
  if (timer_.isActive())
    Counted();
  else if (enabled_)
    StartRepeating();
}

int QtTimer::Remaining() const {
  if (lead_.isActive()) return lead_.remainingTime();
  if (timer_.isActive()) return timer_.remainingTime();
  return -1;
}

void QtTimer::StartWithRemaining(int milliseconds) {
  enabled_ = true;
  timer_.stop();
  lead_.stop();
  if (interval_ <= 0) return;
  if (milliseconds == interval_) {
    StartRepeating();
    return;
  }
  lead_.start(milliseconds > 0 ? milliseconds : 0);
  Counted();
}

Timer* QtTimerBackend::CreateTimer(const char* name, int interval, Timer::Handler handler) {
  timers_.push_back(std::make_unique<QtTimer>(name, interval, handler, &order_));
  return timers_.back().get();
}

}  // namespace chompo
