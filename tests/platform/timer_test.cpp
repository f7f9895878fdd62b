// Timer rules, checked the same way on virtual time and on Qt's event loop.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "qttimers.h"
#include "virtualclock.h"

namespace chompo {
namespace {

// A backend plus a way to let time pass and read it.
class TimerRig {
 public:
  virtual ~TimerRig() = default;
  virtual TimerBackend& Backend() = 0;
  virtual void Run(int milliseconds) = 0;
  virtual double Now() const = 0;
  // How far a tick may fall before or after its due time.
  double early = 0, late = 0;
};

class VirtualRig final : public TimerRig {
 public:
  TimerBackend& Backend() override { return clock_; }
  void Run(int milliseconds) override { clock_.Advance(milliseconds); }
  double Now() const override { return static_cast<double>(clock_.Now()); }

 private:
  VirtualClock clock_;
};

class QtRig final : public TimerRig {
 public:
  QtRig() {
    // Precise timers are not early; lateness is whatever else the machine is doing.
    early = 2;
    late = 25;
    since_.start();
  }
  TimerBackend& Backend() override { return backend_; }
  void Run(int milliseconds) override {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
  double Now() const override { return since_.nsecsElapsed() / 1e6; }

 private:
  QtTimerBackend backend_;
  QElapsedTimer since_;
};

enum class Kind { Virtual, Qt };
void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::Virtual ? "Virtual" : "Qt"); }

struct Tick {
  int timer;
  double at;
};

// Handlers are plain functions: they reach the test through these.
TimerRig* g_rig = nullptr;
std::vector<Tick> g_ticks;
std::function<void()> g_on_tick[3];

template <int N>
void Handler() {
  g_ticks.push_back({N, g_rig->Now()});
  if (g_on_tick[N]) g_on_tick[N]();
}
constexpr Timer::Handler kHandlers[] = {Handler<0>, Handler<1>, Handler<2>};

class TimerSemantics : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Virtual) rig_ = std::make_unique<VirtualRig>();
    else rig_ = std::make_unique<QtRig>();
    g_rig = rig_.get();
    g_ticks.clear();
    for (auto& f : g_on_tick) f = nullptr;
  }
  void TearDown() override {
    for (auto& f : g_on_tick) f = nullptr;
    g_rig = nullptr;
  }

  Timer* Make(int index, int interval) {
    return rig_->Backend().CreateTimer("T", interval, kHandlers[index]);
  }
  // Each tick by timer, in order, each at its due time within the backend's tolerance.
  void ExpectTicks(const std::vector<Tick>& expected) {
    ASSERT_EQ(g_ticks.size(), expected.size()) << TicksText();
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(g_ticks[i].timer, expected[i].timer) << "tick " << i << TicksText();
      EXPECT_GE(g_ticks[i].at, expected[i].at - rig_->early) << "tick " << i << TicksText();
      EXPECT_LE(g_ticks[i].at, expected[i].at + rig_->late) << "tick " << i << TicksText();
    }
  }
  std::string TicksText() const {
    std::string s = "\n ticks:";
    for (const Tick& t : g_ticks) s += " " + std::to_string(t.timer) + "@" + std::to_string(t.at);
    return s;
  }

  std::unique_ptr<TimerRig> rig_;
};

TEST_P(TimerSemantics, ARepeatingTimerTicksEveryIntervalWithoutDrift) {
  Timer* t = Make(0, 40);
  EXPECT_FALSE(t->Enabled());  // every timer starts disabled
  const double t0 = rig_->Now();
  t->SetEnabled(true);
  rig_->Run(220);
  ExpectTicks({{0, t0 + 40}, {0, t0 + 80}, {0, t0 + 120}, {0, t0 + 160}, {0, t0 + 200}});
}

TEST_P(TimerSemantics, EnablingAnEnabledTimerKeepsItsNextTick) {
  Timer* t = Make(0, 60);
  const double t0 = rig_->Now();
  t->SetEnabled(true);
  rig_->Run(30);
  t->SetEnabled(true);
  rig_->Run(75);
  ExpectTicks({{0, t0 + 60}});  // a restart would tick at t0 + 90
}

TEST_P(TimerSemantics, DisablingAndEnablingMovesTheTickAFullIntervalAway) {
  Timer* t = Make(0, 60);
  t->SetEnabled(true);
  rig_->Run(30);
  const double t1 = rig_->Now();
  t->SetEnabled(false);
  t->SetEnabled(true);
  rig_->Run(90);
  ExpectTicks({{0, t1 + 60}});  // the old count would have ticked at t1 + 30
}

TEST_P(TimerSemantics, ADifferentIntervalRestartsTheCountFromNow) {
  Timer* t = Make(0, 60);
  t->SetEnabled(true);
  rig_->Run(30);
  const double t1 = rig_->Now();
  t->SetInterval(40);
  EXPECT_EQ(t->Interval(), 40);
  rig_->Run(100);
  ExpectTicks({{0, t1 + 40}, {0, t1 + 80}});  // the old count: t1 + 30
}

TEST_P(TimerSemantics, TheSameIntervalChangesNothing) {
  Timer* t = Make(0, 60);
  const double t0 = rig_->Now();
  t->SetEnabled(true);
  rig_->Run(30);
  t->SetInterval(60);
  rig_->Run(75);
  ExpectTicks({{0, t0 + 60}});  // a restart would tick at t0 + 90
}

TEST_P(TimerSemantics, AnIntervalSetWhileDisabledIsOnlyRecorded) {
  Timer* t = Make(0, 60);
  t->SetInterval(30);
  rig_->Run(50);
  EXPECT_TRUE(g_ticks.empty());
  const double t1 = rig_->Now();
  t->SetEnabled(true);
  rig_->Run(45);
  ExpectTicks({{0, t1 + 30}});
}

TEST_P(TimerSemantics, NoPositiveIntervalNeverTicksUntilOneIsSet) {
  // A 0 ms QTimer would fire on every idle pass of the loop.
  Timer* t = Make(0, 0);
  t->SetEnabled(true);
  rig_->Run(60);
  EXPECT_TRUE(g_ticks.empty()) << TicksText();
  EXPECT_TRUE(t->Enabled());
  const double t1 = rig_->Now();
  t->SetInterval(30);
  rig_->Run(45);
  t->SetInterval(0);
  rig_->Run(60);
  ExpectTicks({{0, t1 + 30}});
  EXPECT_TRUE(t->Enabled());
}

TEST_P(TimerSemantics, HandlersArmAndDisarmOtherTimersDuringATick) {
  // The game's phases: a one-shot step arms the next phase and disarms itself.
  Timer* a = Make(0, 40);
  Timer* b = Make(1, 30);
  int a_ticks = 0, b_ticks = 0;
  g_on_tick[0] = [&] {
    a->SetEnabled(false);
    if (++a_ticks == 1) b->SetEnabled(true);
  };
  g_on_tick[1] = [&] {
    if (++b_ticks == 2) {
      b->SetEnabled(false);
      a->SetEnabled(true);
    }
  };
  const double t0 = rig_->Now();
  a->SetEnabled(true);
  rig_->Run(250);
  ASSERT_EQ(g_ticks.size(), 4u) << TicksText();
  // A, then B twice, then A once more and then silence. Arming counts from the handler that armed; a repeat
  // counts from its own due time, not from a late handler.
  ExpectTicks({{0, t0 + 40},
               {1, g_ticks[0].at + 30},
               {1, g_ticks[0].at + 60},
               {0, g_ticks[2].at + 40}});
  EXPECT_FALSE(a->Enabled());
  EXPECT_FALSE(b->Enabled());
}

// Real timers never share an instant; the order of ties is virtual time's own.
class VirtualTimerSemantics : public TimerSemantics {};

TEST_P(VirtualTimerSemantics, TicksAtOneInstantFireInTheOrderTheTimersWereArmed) {
  Timer* first = Make(2, 50);
  Timer* second = Make(0, 50);
  Timer* third = Make(1, 25);
  first->SetEnabled(true);
  second->SetEnabled(true);
  rig_->Run(25);
  third->SetEnabled(true);  // due at 50 too, armed last
  rig_->Run(100);
  ExpectTicks({{2, 50}, {0, 50}, {1, 50}, {1, 75}, {2, 100}, {0, 100}, {1, 100}, {1, 125}});
}

INSTANTIATE_TEST_SUITE_P(Backends, TimerSemantics, ::testing::Values(Kind::Virtual, Kind::Qt),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::Virtual ? std::string("Virtual") : std::string("Qt");
                         });
INSTANTIATE_TEST_SUITE_P(Backends, VirtualTimerSemantics, ::testing::Values(Kind::Virtual),
                         [](const ::testing::TestParamInfo<Kind>&) { return std::string("Virtual"); });

}  // namespace
}  // namespace chompo
