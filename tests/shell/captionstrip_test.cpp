// The captions of the sounds: the strip below the device that names each cue the game plays.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <string>
#include <vector>

#include "captionstrip.h"
#include "controls.h"
#include "devicewindow.h"
#include "game.h"
#include "onegame.h"
#include "testdevice.h"

namespace chompo {
namespace {

// The game's cues to a strip, as the program passes them.
struct ToStrip final : Notices {
  CaptionStrip* strip = nullptr;
  void ScreenShown(Schermata) override {}
  void CuePlayed(Cue cue) override { strip->Heard(cue); }
};

TEST(CaptionStrip, NamesTheCuesBelowTheDeviceOnlyWhileOnAndFollowsTheDevice) {
  ToStrip to_strip;
  TestDevice dev({.notices = &to_strip});
  dev.Create();
  Controls controls;
  DeviceWindow window(dev.face, controls);
  CaptionStrip strip(window, dev.clock);
  to_strip.strip = &strip;
  window.move(100, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  Puls_AmaClick();
  dev.Advance(7500);
  ASSERT_TRUE(G.InGioco);
  EXPECT_FALSE(strip.isVisible()) << "off by default";

  strip.SetOn(true);
  dev.Advance(1000);  // a ghost's step
  ASSERT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.text(), QStringLiteral("[step]"));
  auto placed = [&] {
    return strip.pos() ==
           CaptionPlace(window.frameGeometry(), strip.size(), window.screen()->availableGeometry());
  };
  EXPECT_TRUE(placed());
  const QPoint was = strip.pos();
  window.move(160, 40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return placed() && strip.pos() == was + QPoint(60, -40); }, 5000))
      << "follows the device";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.isVisible(); }, 5000)) << "gone a moment after its cue";

  strip.Caption(Cue::Grab);
  EXPECT_EQ(strip.text(), QStringLiteral("[grab]"));
  EXPECT_TRUE(strip.isVisible());
  window.hide();
  EXPECT_FALSE(strip.isVisible()) << "goes with the device";
  strip.Caption(Cue::Bonus);
  EXPECT_FALSE(strip.isVisible()) << "never without the device";
  window.show();
  strip.SetOn(false);
  strip.Caption(Cue::LifeLost);
  EXPECT_FALSE(strip.isVisible());
  EXPECT_EQ(strip.text(), QStringLiteral("[bonus]"));

  // Off, the step hold still counts: a step heard then keeps the next one back for its 2 s. The game is stilled,
  // so only the cues heard here count.
  for (int i = 0; i < kNumeroTimer; ++i) DeviceTimer(i)->SetEnabled(false);
  dev.Advance(StepHold::kStepHold);
  strip.Heard(Cue::Step);
  strip.SetOn(true);
  dev.Advance(StepHold::kStepHold - 1);
  strip.Heard(Cue::Step);
  EXPECT_EQ(strip.text(), QStringLiteral("[bonus]")) << "held back";
  dev.Advance(1);
  strip.Heard(Cue::Step);
  EXPECT_EQ(strip.text(), QStringLiteral("[step]"));
}

struct Heard {
  long at;
  std::string cue;
  bool operator==(const Heard&) const = default;
};
void PrintTo(const Heard& h, std::ostream* os) { *os << h.at << " " << h.cue; }

// The captions a strip would show, with the time of each.
struct Captions final : Notices {
  explicit Captions(const VirtualClock& c) : clock(c), hold(c) {}
  void ScreenShown(Schermata) override {}
  void CuePlayed(Cue cue) override {
    if (hold.Captioned(cue)) heard.push_back({static_cast<long>(clock.Now()), CueName(cue)});
  }
  const VirtualClock& clock;
  StepHold hold;
  std::vector<Heard> heard;
};

TEST(Captions, EachCueOfAGameIsNamedAndTheStepHeldBack) {
  TestDevice d;
  Captions captions(d.clock);
  Form1.Tell = &captions;  // on the device's own time, so told once the device is made
  d.Create();  // opening the channels sounds nothing
  PlayOneGame(d);
  const std::vector<Heard> expected = {
      {0, "start tune"},    {8210, "step"},
      {10340, "step"},  // 2130 ms after the last step caption; 8920 and 9630 fell within 2000
      {11000, "grab"},      {11000, "bonus"},
      {12500, "step"},  // the power beat: the first of its beats 2000 ms or more after 10340
      {12600, "life lost"},
  };
  EXPECT_EQ(captions.heard, expected);
}

TEST(Captions, OnlyTheStepIsHeldBack) {
  VirtualClock clock;
  StepHold hold(clock);
  const struct {
    long at;
    Cue cue;
    bool captioned;
  } cues[] = {
      {0, Cue::Step, true},          {1999, Cue::Step, false},     {2000, Cue::Step, true},  // 2000 ms from the last
      {2100, Cue::Grab, true},       {2200, Cue::Grab, true},      // grabs 100 ms apart: both
      {2300, Cue::Bonus, true},      {2350, Cue::Bonus, true},     {2400, Cue::StartTune, true},
      {2400, Cue::LifeLost, true},   {3999, Cue::Step, false},     {4000, Cue::Step, true},
  };
  for (const auto& c : cues) {
    clock.Advance(c.at - clock.Now());
    EXPECT_EQ(hold.Captioned(c.cue), c.captioned) << c.at << " " << CueName(c.cue);
  }
}

// Centred below the device; above it where the screen ends below; over its lowest edge where neither fits.
TEST(CaptionStrip, GoesBelowTheDeviceOrAboveItWhereTheScreenEnds) {
  const QSize strip(80, 20);
  const QRect area(0, 0, 1000, 700);
  // The first case leaves 70 pixels below the device for gap plus the strip's 20.
  const int gap = CaptionStrip::kGap;
  const struct {
    QRect device;
    QRect area;
    // QRect's integer centre of 100..469 is 284; less half the strip's 80 gives x = 244.
    QPoint expected;
  } cases[] = {
      {{100, 50, 370, 580}, area, {244, 50 + 580 + gap}},
      {{100, 50, 370, 580}, QRect(), {244, 50 + 580 + gap}},  // no screen known
      {{100, 110, 370, 580}, area, {244, 110 - gap - 20}},
      {{100, 10, 370, 680}, area, {244, 700 - 20}},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptionPlace(c.device, strip, c.area), c.expected) << c.device.top();
}

}  // namespace
}  // namespace chompo
