// The clock: its 12-hour layouts, its one-second beat, and its silence during a game.
#include <gtest/gtest.h>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

// The read-out fills eight positions: the hour is padded with a space, minutes and seconds with a
// zero, so 0:05:09 reads " 0-05 09".
struct ClockCase {
  TimeOfDay time;
  const char* readout;
  bool pm;
};

// Midnight's hour stays 0, and 12:30 shows 12 with the PM sign still dark; both the sign and the
// subtraction of 12 begin at 13:00.
TEST(Clock, ShowsTheTimeOfDayInTwelveHourForm) {
  const ClockCase cases[] = {
      {{0, 5, 9, 0}, " 0-05 09", false},
      {{9, 41, 30, 0}, " 9-41 30", false},
      {{10, 0, 0, 0}, "10-00 00", false},
      {{12, 30, 0, 0}, "12-30 00", false},
      {{13, 0, 0, 0}, " 1-00 00", true},
      {{23, 59, 59, 0}, "11-59 59", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.readout);
    TestDevice d(TestDevice::Options{.start = k.time});
    d.Create();
    Puls_TimeClick();
    EXPECT_EQ(d.ReadOut(), k.readout);
    EXPECT_EQ(ScreenName(), "Orologio");
    EXPECT_EQ(d.Shown("Im_PM"), k.pm);
    EXPECT_TRUE(Form1.TimerOrologio->Enabled());
  }
}

// Once running, the display follows the time each second; a further click refreshes without moving the beat.
TEST(Clock, TicksEverySecondAndAClickDoesNotShiftTheBeat) {
  // Starting at half past the second puts each tick midway between two changes of the second.
  TestDevice d(TestDevice::Options{.start = {12, 59, 58, 500}});
  d.Create();
  Puls_TimeClick();
  EXPECT_EQ(d.ReadOut(), "12-59 58");
  d.Advance(400);
  Puls_TimeClick();
  // The timer was armed at 0, so its beat stays due at 1000; restarting it on the click at 400
  // would give 1400.
  EXPECT_EQ(d.clock.Find("TimerOrologio")->Due(), 1000);
  d.Advance(600);  // 12:59:59.5
  EXPECT_EQ(d.ReadOut(), "12-59 59");
  EXPECT_FALSE(d.Shown("Im_PM"));
  d.Advance(1000);  // 13:00:00.5
  EXPECT_EQ(d.ReadOut(), " 1-00 00");
  EXPECT_TRUE(d.Shown("Im_PM"));
}

TEST(Clock, TimeIsIgnoredDuringAGameAndAGameStopsTheClock) {
  TestDevice d(TestDevice::Options{.start = {15, 0, 0, 0}});
  d.Create();
  Puls_TimeClick();
  // An afternoon start lights the sign first, so finding it dark after the game begins proves
  // something.
  ASSERT_TRUE(d.Shown("Im_PM"));
  Puls_ProClick();
  EXPECT_FALSE(Form1.TimerOrologio->Enabled());
  EXPECT_FALSE(d.Shown("Im_PM"));
  EXPECT_EQ(d.ReadOut(), "P 000000");
  // These are absolute times: going from 1000 to 4000 advances by 3000.
  for (std::int64_t at : {1000, 4000, 6000, 9000}) {
    d.Advance(at - d.clock.Now());
    // Read after the advance, so the game's own changes to the read-out don't count against the
    // click.
    const std::string before = d.ReadOut();
    Puls_TimeClick();
    EXPECT_EQ(d.ReadOut(), before) << at;
    EXPECT_FALSE(Form1.TimerOrologio->Enabled()) << at;
    EXPECT_FALSE(d.Shown("Im_PM")) << at;
  }
}

}  // namespace
}  // namespace chompo
