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

// A backend plus a way to let time pass and read it. Times and intervals in the tests are in steps; a rig
// maps a step to its own milliseconds.
class TimerRig {
 public:
  virtual ~TimerRig() = default;
  virtual TimerBackend& Backend() = 0;
  virtual void Run(int steps) = 0;
  virtual double Now() const = 0;
  virtual int Milliseconds(int steps) const { return steps; }
  // How far a tick may fall before or after its due time, in steps.
  double early = 0, late = 0;
  // How often a scenario may run before a miss counts: real time can be late for reasons of its own.
  int attempts = 1;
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
  // A step of 5 ms: the scenarios tell a kept tick from a restarted one by 30 steps, 150 ms, which leaves a
  // loaded machine 100 ms of lateness. Precise timers are not early.
  static constexpr int kStep = 5;
  QtRig() {
    early = 0.5;
    late = 20;
    attempts = 3;
    since_.start();
  }
  TimerBackend& Backend() override { return backend_; }
  void Run(int steps) override {
    QEventLoop loop;
    QTimer::singleShot(Milliseconds(steps), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
  double Now() const override { return since_.nsecsElapsed() / 1e6 / kStep; }
  int Milliseconds(int steps) const override { return steps * kStep; }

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
  void TearDown() override {
    for (auto& f : g_on_tick) f = nullptr;
    g_rig = nullptr;
  }

  // Runs a scenario on a fresh rig and checks the ticks against the ones it expects. A miss on real time is
  // run again, up to the rig's attempts: a fault in the rules misses every time, a busy machine seldom twice.
  void Check(const std::function<std::vector<Tick>()>& scenario) {
    for (int attempt = 1;; ++attempt) {
      if (GetParam() == Kind::Virtual) rig_ = std::make_unique<VirtualRig>();
      else rig_ = std::make_unique<QtRig>();
      g_rig = rig_.get();
      g_ticks.clear();
      for (auto& f : g_on_tick) f = nullptr;
      const std::vector<Tick> expected = scenario();
      const std::string miss = Mismatch(expected);
      if (miss.empty()) return;
      if (attempt >= rig_->attempts) {
        ADD_FAILURE() << miss << " (attempt " << attempt << ")";
        return;
      }
    }
  }

  Timer* Make(int index, int interval) {
    return rig_->Backend().CreateTimer("T", rig_->Milliseconds(interval), kHandlers[index]);
  }
  // Notes, as if it were a tick of the given index, the instant the timer's Remaining says its next tick falls.
  void NoteDue(int index, const Timer* t) {
    g_ticks.push_back({index, rig_->Now() + static_cast<double>(t->Remaining()) / rig_->Milliseconds(1)});
  }
  // Empty when the ticks are the expected ones by timer, in order, each at its due time within the rig's
  // tolerance; otherwise what differs.
  std::string Mismatch(const std::vector<Tick>& expected) const {
    if (g_ticks.size() != expected.size())
      return std::to_string(g_ticks.size()) + " ticks, not " + std::to_string(expected.size()) + TicksText();
    for (size_t i = 0; i < expected.size(); ++i) {
      if (g_ticks[i].timer != expected[i].timer || g_ticks[i].at < expected[i].at - rig_->early ||
          g_ticks[i].at > expected[i].at + rig_->late)
        return "tick " + std::to_string(i) + " should be timer " + std::to_string(expected[i].timer) + " at " +
               std::to_string(expected[i].at) + TicksText();
    }
    return "";
  }
  std::string TicksText() const {
    std::string s = "\n ticks:";
    for (const Tick& t : g_ticks) s += " " + std::to_string(t.timer) + "@" + std::to_string(t.at);
    return s;
  }

  std::unique_ptr<TimerRig> rig_;
};

TEST_P(TimerSemantics, ARepeatingTimerTicksEveryIntervalWithoutDrift) {
  Check([&] {
    Timer* t = Make(0, 40);
    EXPECT_FALSE(t->Enabled());  // every timer starts disabled
    const double t0 = rig_->Now();
    t->SetEnabled(true);
    rig_->Run(220);
    return std::vector<Tick>{{0, t0 + 40}, {0, t0 + 80}, {0, t0 + 120}, {0, t0 + 160}, {0, t0 + 200}};
  });
}

TEST_P(TimerSemantics, EnablingAnEnabledTimerKeepsItsNextTick) {
  Check([&] {
    Timer* t = Make(0, 60);
    const double t0 = rig_->Now();
    t->SetEnabled(true);
    rig_->Run(30);
    t->SetEnabled(true);
    rig_->Run(75);
    return std::vector<Tick>{{0, t0 + 60}};  // a restart would tick at t0 + 90
  });
}

TEST_P(TimerSemantics, DisablingAndEnablingMovesTheTickAFullIntervalAway) {
  Check([&] {
    Timer* t = Make(0, 60);
    t->SetEnabled(true);
    rig_->Run(30);
    const double t1 = rig_->Now();
    t->SetEnabled(false);
    t->SetEnabled(true);
    rig_->Run(90);
    return std::vector<Tick>{{0, t1 + 60}};  // the old count would have ticked at t1 + 30
  });
}

TEST_P(TimerSemantics, ADifferentIntervalRestartsTheCountFromNow) {
  Check([&] {
    Timer* t = Make(0, 60);
    t->SetEnabled(true);
    rig_->Run(30);
    const double t1 = rig_->Now();
    t->SetInterval(rig_->Milliseconds(40));
    EXPECT_EQ(t->Interval(), rig_->Milliseconds(40));
    rig_->Run(100);
    return std::vector<Tick>{{0, t1 + 40}, {0, t1 + 80}};  // the old count: t1 + 30
  });
}

TEST_P(TimerSemantics, TheSameIntervalChangesNothing) {
  Check([&] {
    Timer* t = Make(0, 60);
    const double t0 = rig_->Now();
    t->SetEnabled(true);
    rig_->Run(30);
    t->SetInterval(rig_->Milliseconds(60));
    rig_->Run(75);
    return std::vector<Tick>{{0, t0 + 60}};  // a restart would tick at t0 + 90
  });
}

TEST_P(TimerSemantics, AnIntervalSetWhileDisabledIsOnlyRecorded) {
  Check([&] {
    Timer* t = Make(0, 60);
    t->SetInterval(rig_->Milliseconds(30));
    rig_->Run(50);
    EXPECT_TRUE(g_ticks.empty()) << TicksText();
    const double t1 = rig_->Now();
    t->SetEnabled(true);
    rig_->Run(45);
    return std::vector<Tick>{{0, t1 + 30}};
  });
}

TEST_P(TimerSemantics, NoPositiveIntervalNeverTicksUntilOneIsSet) {
  // A 0 ms QTimer would fire on every idle pass of the loop.
  Check([&] {
    Timer* t = Make(0, 0);
    t->SetEnabled(true);
    rig_->Run(60);
    EXPECT_TRUE(g_ticks.empty()) << TicksText();
    EXPECT_TRUE(t->Enabled());
    const double t1 = rig_->Now();
    t->SetInterval(rig_->Milliseconds(30));
    rig_->Run(45);
    t->SetInterval(0);
    rig_->Run(60);
    EXPECT_TRUE(t->Enabled());
    return std::vector<Tick>{{0, t1 + 30}};
  });
}

TEST_P(TimerSemantics, HandlersArmAndDisarmOtherTimersDuringATick) {
  // The game's phases: a one-shot step arms the next phase and disarms itself.
  Check([&] {
    Timer* a = Make(0, 40);
    Timer* b = Make(1, 30);
    int a_ticks = 0, b_ticks = 0;
    g_on_tick[0] = [a, b, a_ticks]() mutable {
      a->SetEnabled(false);
      if (++a_ticks == 1) b->SetEnabled(true);
    };
    g_on_tick[1] = [a, b, b_ticks]() mutable {
      if (++b_ticks == 2) {
        b->SetEnabled(false);
        a->SetEnabled(true);
      }
    };
    const double t0 = rig_->Now();
    a->SetEnabled(true);
    rig_->Run(250);
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    // A, then B twice, then A once more and then silence. Arming counts from the handler that armed; a repeat
    // counts from its own due time, not from a late handler.
    if (g_ticks.size() != 4) return std::vector<Tick>(4, Tick{-1, 0});
    return std::vector<Tick>{
        {0, t0 + 40}, {1, g_ticks[0].at + 30}, {1, g_ticks[0].at + 60}, {0, g_ticks[2].at + 40}};
  });
}

TEST_P(TimerSemantics, RemainingTellsWhenTheNextTickFalls) {
  Check([&] {
    Timer* t = Make(0, 60);
    EXPECT_EQ(t->Remaining(), -1);  // disabled: no tick pending
    const double t0 = rig_->Now();
    t->SetEnabled(true);
    rig_->Run(20);
    NoteDue(1, t);  // 40 steps left: t0 + 60
    rig_->Run(50);
    NoteDue(1, t);  // past the tick at t0 + 60, the next at t0 + 120
    t->SetEnabled(false);
    EXPECT_EQ(t->Remaining(), -1);
    return std::vector<Tick>{{1, t0 + 60}, {0, t0 + 60}, {1, t0 + 120}};
  });
}

TEST_P(TimerSemantics, StartWithRemainingTicksAfterItThenEveryInterval) {
  for (int remaining : {20, 90}) {  // sooner and later than the interval
    Check([&] {
      Timer* t = Make(0, 60);
      const double t0 = rig_->Now();
      t->StartWithRemaining(rig_->Milliseconds(remaining));
      EXPECT_TRUE(t->Enabled());
      EXPECT_EQ(t->Interval(), rig_->Milliseconds(60));
      NoteDue(1, t);
      rig_->Run(remaining + 130);
      const double first = t0 + remaining;
      return std::vector<Tick>{{1, first}, {0, first}, {0, first + 60}, {0, first + 120}};
    });
  }
}

TEST_P(TimerSemantics, StartWithRemainingOnARunningTimerStartsItsCountOver) {
  Check([&] {
    Timer* t = Make(0, 60);
    t->SetEnabled(true);
    rig_->Run(30);
    const double t1 = rig_->Now();
    t->StartWithRemaining(rig_->Milliseconds(45));
    rig_->Run(60);
    return std::vector<Tick>{{0, t1 + 45}};  // the old count would have ticked at t1 + 30
  });
}

TEST_P(TimerSemantics, AfterStartWithRemainingTheOtherRulesHold) {
  // Each rule applied 10 steps into a short first count of 20, on a timer of 60; ticks relative to then.
  const struct {
    const char* rule;
    void (*apply)(Timer*, TimerRig&);
    std::vector<double> ticks;
  } cases[] = {
      {"enabling again and the same interval change nothing",
       [](Timer* t, TimerRig& rig) {
         t->SetEnabled(true);
         t->SetInterval(rig.Milliseconds(60));
       },
       {10, 70}},
      {"off and on again restarts a full interval",
       [](Timer* t, TimerRig&) {
         t->SetEnabled(false);
         EXPECT_EQ(t->Remaining(), -1);
         t->SetEnabled(true);
       },
       {60}},
      {"a different interval restarts the count with it",
       [](Timer* t, TimerRig& rig) { t->SetInterval(rig.Milliseconds(40)); },
       {40, 80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Check([&] {
      Timer* t = Make(0, 60);
      t->StartWithRemaining(rig_->Milliseconds(20));
      rig_->Run(10);
      const double t1 = rig_->Now();
      c.apply(t, *rig_);
      rig_->Run(90);
      std::vector<Tick> expected;
      for (double at : c.ticks) expected.push_back({0, t1 + at});
      return expected;
    });
  }
}

TEST_P(TimerSemantics, TicksStartedWithEqualRemainingFireInTheOrderStarted) {
  // A resumed game starts its timers one after another; ties must come out in that order.
  Check([&] {
    Timer* a = Make(0, 100);
    Timer* b = Make(1, 70);
    const double t0 = rig_->Now();
    b->StartWithRemaining(rig_->Milliseconds(30));
    a->StartWithRemaining(rig_->Milliseconds(30));
    EXPECT_LT(b->CountOrder(), a->CountOrder());
    rig_->Run(50);
    return std::vector<Tick>{{1, t0 + 30}, {0, t0 + 30}};
  });
}

TEST_P(TimerSemantics, CountOrderGrowsWithEachStartAndRepeat) {
  Check([&] {
    Timer* a = Make(0, 40);
    Timer* b = Make(1, 200);
    const double t0 = rig_->Now();
    a->SetEnabled(true);
    b->SetEnabled(true);
    EXPECT_LT(a->CountOrder(), b->CountOrder());
    const std::uint64_t before = b->CountOrder();
    b->SetEnabled(true);  // already counting: no new count
    EXPECT_EQ(b->CountOrder(), before);
    rig_->Run(60);
    if (g_ticks.size() == 1) {
      EXPECT_GT(a->CountOrder(), b->CountOrder());  // a's repeat counts after b's start
    }
    return std::vector<Tick>{{0, t0 + 40}};
  });
}

// Real timers never share an instant; the order of ties is virtual time's own.
class VirtualTimerSemantics : public TimerSemantics {};

TEST_P(VirtualTimerSemantics, TicksAtOneInstantFireInTheOrderTheTimersWereArmed) {
  Check([&] {
    Timer* first = Make(2, 50);
    Timer* second = Make(0, 50);
    Timer* third = Make(1, 25);
    first->SetEnabled(true);
    second->SetEnabled(true);
    rig_->Run(25);
    third->SetEnabled(true);  // due at 50 too, armed last
    rig_->Run(100);
    return std::vector<Tick>{{2, 50}, {0, 50}, {1, 50}, {1, 75}, {2, 100}, {0, 100}, {1, 100}, {1, 125}};
  });
}

INSTANTIATE_TEST_SUITE_P(Backends, TimerSemantics, ::testing::Values(Kind::Virtual, Kind::Qt),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::Virtual ? std::string("Virtual") : std::string("Qt");
                         });
INSTANTIATE_TEST_SUITE_P(Backends, VirtualTimerSemantics, ::testing::Values(Kind::Virtual),
                         [](const ::testing::TestParamInfo<Kind>&) { return std::string("Virtual"); });

}  // namespace
}  // namespace chompo
