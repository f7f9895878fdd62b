// Timers on virtual time: the test moves the clock and every due tick fires in time order.
#pragma once

#include <cstdint>

#include "facade.h"

namespace chompo {

class VirtualClock;

class VirtualTimer final : public Timer {
 public:
  const char* Name() const override { return name_; }
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  int Interval() const override { return interval_; }
  void SetInterval(int milliseconds) override;
  int Remaining() const override;
  void StartWithRemaining(int milliseconds) override;
  std::uint64_t CountOrder() const override { return order_; }

  // The virtual time of the next tick; meaningful only while enabled.
  std::int64_t Due() const { return due_; }

 private:
  friend class VirtualClock;
  void Arm() { ArmIn(interval_); }
  void ArmIn(std::int64_t milliseconds);

  VirtualClock* clock_ = nullptr;
  const char* name_ = "";
  Timer::Handler handler_ = nullptr;
  int interval_ = 0;
  bool enabled_ = false;
  std::int64_t due_ = 0;
  std::uint64_t order_ = 0;  // ties at one instant fire in the order the timers were armed
};

class VirtualClock final : public TimerBackend, public ElapsedClock {
 public:
  static constexpr int kMaxTimers = 32;

  Timer* CreateTimer(const char* name, int interval, Timer::Handler handler) override;

  // Milliseconds since the clock was made.
  std::int64_t Now() const { return now_; }
  std::int64_t Milliseconds() const override { return now_; }
  // Moves the clock on by the given time, firing every tick that falls due on the way, in time order.
  // Handlers may arm and disarm timers while this runs. Returns the number of ticks fired.
  int Advance(std::int64_t milliseconds);
  // Moves the clock to the next tick and fires it (and any others due then). False when nothing is armed.
  bool AdvanceToNextTick();
  // The earliest armed tick, or -1 when no timer is enabled.
  std::int64_t NextDue() const;

  int TimerCount() const { return count_; }
  VirtualTimer& TimerAt(int i) { return timers_[i]; }
  VirtualTimer* Find(const char* name);

  // Called after every tick, with the timer that fired; for tests that check invariants between events.
  using TickObserver = void (*)(void* context, const VirtualTimer& fired);
  void SetTickObserver(TickObserver observer, void* context) {
    observer_ = observer;
    observer_context_ = context;
  }

 private:
  friend class VirtualTimer;
  VirtualTimer* NextDueTimer(std::int64_t limit);

  VirtualTimer timers_[kMaxTimers];
  int count_ = 0;
  std::int64_t now_ = 0;
  std::uint64_t arm_count_ = 0;
  TickObserver observer_ = nullptr;
  void* observer_context_ = nullptr;
};

}  // namespace chompo
