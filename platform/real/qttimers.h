// Timers on Qt's event loop, with the enable and interval rules the game relies on.
#pragma once

#include <QTimer>
#include <memory>
#include <vector>

#include "facade.h"

namespace chompo {

class QtTimer final : public Timer {
 public:
  QtTimer(const char* name, int interval, Handler handler);

  const char* Name() const override { return name_; }
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  int Interval() const override { return interval_; }
  void SetInterval(int milliseconds) override;

 private:
  const char* name_;
  int interval_;
  bool enabled_ = false;
  QTimer timer_;
};

// Owns every timer for the life of the backend. Create and use the timers on the thread of the event loop.
class QtTimerBackend final : public TimerBackend {
 public:
  Timer* CreateTimer(const char* name, int interval, Timer::Handler handler) override;

 private:
  std::vector<std::unique_ptr<QtTimer>> timers_;
};

}  // namespace chompo
