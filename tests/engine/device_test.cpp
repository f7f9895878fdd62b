// The device's components: the fourteen timers as the window creates them, and the blue buttons' pressed look.
#include <gtest/gtest.h>

#include "testdevice.h"

namespace chompo {
namespace {

// A wrong interval here shifts a whole phase of the game; a timer left running at start plays by itself.
TEST(Device, FourteenTimersStartDisabledWithTheirIntervals) {
  TestDevice d;
  d.Create();
  const struct {
    const char* name;
    int interval;
  } timers[] = {
      {"TimerOmino", 600},          {"Timer_MusicaInizio", 1},  {"Timer_MostraLivello", 2000},
      {"Timer_MostraVite", 2000},   {"TimerProcGood", 600},     {"TimerMela", 9000},
      {"TimerFantasmi", 710},       {"TimerPillola", 250},      {"TimerLibera", 1420},
      {"TimerLibera2", 710},        {"TimerMangiato", 1200},    {"Timer_MusicaSpeciale", 1200},
      {"Timer_MusicaErrore", 2000}, {"TimerOrologio", 1000},
  };
  EXPECT_EQ(d.clock.TimerCount(), 14);
  for (const auto& t : timers) {
    SCOPED_TRACE(t.name);
    VirtualTimer* timer = d.clock.Find(t.name);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), t.interval);
    EXPECT_FALSE(timer->Enabled());
  }
  EXPECT_EQ(d.clock.NextDue(), -1);
}

// Only a left press shows the pressed look; any release brings the resting picture back. TIME's press also
// puts out the game-over sign.
TEST(Device, BlueButtonsLookPressedOnlyUnderTheLeftButton) {
  const struct {
    const char* name;
    void (*down)(bool);
    void (*up)();
  } buttons[] = {
      {"Puls_Ama", Puls_AmaMouseDown, Puls_AmaMouseUp},
      {"Puls_Pro", Puls_ProMouseDown, Puls_ProMouseUp},
      {"Puls_Time", Puls_TimeMouseDown, Puls_TimeMouseUp},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.name);
    TestDevice d;
    d.Create();
    d.E("Im_Over").SetVisible(true);
    b.down(false);
    EXPECT_TRUE(d.Shown(b.name));
    EXPECT_TRUE(d.Shown("Im_Over"));
    b.down(true);
    EXPECT_FALSE(d.Shown(b.name));
    EXPECT_EQ(d.Shown("Im_Over"), b.up != Puls_TimeMouseUp);
    b.up();
    EXPECT_TRUE(d.Shown(b.name));
  }
}

}  // namespace
}  // namespace chompo
