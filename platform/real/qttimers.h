// Timers on Qt's event loop, with the enable and interval rules the game relies on.
#pragma once

#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "facade.h"

namespace chompo {

class QtTimer final : public Timer {
 public:
  // order counts the starts and repeats of every timer of one backend.
  QtTimer(const char* name, int interval, Handler handler, std::uint64_t* order);

  const char* Name() const override { return name_; }
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  int Interval() const override { return interval_; }
  void SetInterval(int milliseconds) override;
  int Remaining() const override;
  void StartWithRemaining(int milliseconds) override;
  std::uint64_t CountOrder() const override { return order_; }

 private:
  bool Counting() const { return timer_.isActive() || lead_.isActive(); }
  void Counted() { order_ = ++*backend_order_; }
  void StartRepeating();

  const char* name_;
  Handler handler_;
  int interval_;
  bool enabled_ = false;
  std::uint64_t* backend_order_;
  std::uint64_t order_ = 0;
  QTimer timer_;  // the repeating count
  QTimer lead_;   // a first tick sooner than the interval, after StartWithRemaining
};

// Owns every timer for the life of the backend. Create and use the timers on the thread of the event loop.
class QtTimerBackend final : public TimerBackend {
 public:
  Timer* CreateTimer(const char* name, int interval, Timer::Handler handler) override;

 private:
  std::vector<std::unique_ptr<QtTimer>> timers_;
  std::uint64_t order_ = 0;
};

}  // namespace chompo
