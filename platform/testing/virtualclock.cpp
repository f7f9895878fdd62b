// Timers on virtual time.
#include "virtualclock.h"

#include <cstdlib>
#include <cstring>

namespace chompo {

// The order number is taken afresh at every arming, so a timer armed again goes behind the others
// already due at the same instant.
void VirtualTimer::ArmIn(std::int64_t milliseconds) {
  due_ = clock_->now_ + milliseconds;
  order_ = ++clock_->arm_count_;
}

// Enabling a timer that already runs returns early, so its countdown is not restarted.
void VirtualTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) Arm();
}

void VirtualTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (enabled_) Arm();
}

int VirtualTimer::Remaining() const {
  if (!enabled_ || interval_ <= 0) return -1;
  const std::int64_t left = due_ - clock_->now_;
  return left > 0 ? static_cast<int>(left) : 0;  // 0: due at this instant, its tick still to fire
}

// Sets the flag directly because SetEnabled would arm for the whole interval. Only the first tick
// uses the given time: with interval 1000, starting at 5000 with 300 left gives ticks at 5300 and
// 6300.
void VirtualTimer::StartWithRemaining(int milliseconds) {
  enabled_ = true;
  ArmIn(milliseconds > 0 ? milliseconds : 0);
}

// Only the pointer to the name is kept, and Find reads through it, so the string must outlive the
// clock. The new timer starts disabled.
Timer* VirtualClock::CreateTimer(const char* name, int interval, Timer::Handler handler) {
  if (count_ == kMaxTimers) std::abort();
  VirtualTimer& t = timers_[count_++];
  t.clock_ = this;
  t.name_ = name;
  t.interval_ = interval;
  t.handler_ = handler;
  return &t;
}

VirtualTimer* VirtualClock::Find(const char* name) {
  for (int i = 0; i < count_; ++i) {
    if (std::strcmp(timers_[i].name_, name) == 0) return &timers_[i];
  }
  return nullptr;
}

VirtualTimer* VirtualClock::NextDueTimer(std::int64_t limit) {
  VirtualTimer* best = nullptr;
  for (int i = 0; i < count_; ++i) {
    VirtualTimer& t = timers_[i];
    // A timer with no positive interval never ticks.
    if (!t.enabled_ || t.interval_ <= 0 || t.due_ > limit) continue;
    if (!best || t.due_ < best->due_ || (t.due_ == best->due_ && t.order_ < best->order_)) best = &t;
  }
  return best;
}

std::int64_t VirtualClock::NextDue() const {
  std::int64_t next = -1;
  for (int i = 0; i < count_; ++i) {
    const VirtualTimer& t = timers_[i];
    if (t.enabled_ && t.interval_ > 0 && (next < 0 || t.due_ < next)) next = t.due_;
  }
  return next;
}

int VirtualClock::Advance(std::int64_t milliseconds) {
  const std::int64_t target = now_ + milliseconds;
  int fired = 0;
  // Searched again after each tick, since a handler may have changed which timer comes next. An
  // interval of 100 armed at 0 and advanced by 250 ticks at 100 and 200, returns 2 and leaves 50
  // remaining.
  while (VirtualTimer* t = NextDueTimer(target)) {
    // Set before the handler runs, so timers it arms count from this tick, not from the target.
    now_ = t->due_;
    t->Arm();  // the next tick of a repeating timer counts from this one
    ++fired;
    t->handler_();
    if (observer_) observer_(observer_context_, *t);
  }
  now_ = target;
  return fired;
}

bool VirtualClock::AdvanceToNextTick() {
  const std::int64_t next = NextDue();
  if (next < 0) return false;
  Advance(next - now_);
  return true;
}

}  // namespace chompo
