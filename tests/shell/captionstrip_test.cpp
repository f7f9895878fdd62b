// The captions of the sounds: the strip below the device that names each cue the game plays.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "captionstrip.h"
#include "controls.h"
#include "devicewindow.h"
#include "game.h"
#include "testdevice.h"

namespace chompo {
namespace {

TestDevice::Options Captioned() {
  TestDevice::Options options;
  options.captions = true;
  return options;
}

TEST(CaptionStrip, NamesTheCuesBelowTheDeviceOnlyWhileOnAndFollowsTheDevice) {
  TestDevice dev(Captioned());
  dev.Create();
  Controls controls;
  DeviceWindow window(dev.face, controls);
  CaptionStrip strip(window);
  strip.Attach(dev.captioned);
  window.move(100, 80);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  Puls_AmaClick();
  // The 7500 covers the start screen, level intro and status screen (3500 + 2000 + 2000), so the
  // game is in play.
  dev.Advance(7500);
  ASSERT_TRUE(G.InGioco);
  EXPECT_FALSE(strip.isVisible()) << "off by default";

  strip.SetOn(true);
  dev.Advance(1000);  // a ghost's step
  ASSERT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.text(), QStringLiteral("[step]"));
  // Recomputed from the current geometry on each call, so it can be polled while the window moves.
  auto placed = [&] {
    return strip.pos() ==
           CaptionPlace(window.frameGeometry(), strip.size(), window.screen()->availableGeometry());
  };
  EXPECT_TRUE(placed());
  const QPoint was = strip.pos();
  window.move(160, 40);
  // The offset is the window's own move, (160 - 100, 40 - 80); a strip that stayed put or changed
  // sides would fail it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return placed() && strip.pos() == was + QPoint(60, -40); }, 5000))
      << "follows the device";
  // Virtual time is not advanced here; qWaitFor runs the event loop in real time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.isVisible(); }, 5000)) << "gone a moment after its cue";

  strip.Caption(Cue::Grab);
  EXPECT_EQ(strip.text(), QStringLiteral("[grab]"));
  EXPECT_TRUE(strip.isVisible());
  window.hide();
  EXPECT_FALSE(strip.isVisible()) << "goes with the device";
  // The text is still taken while the device is hidden, as the last check shows.
  strip.Caption(Cue::Bonus);
  EXPECT_FALSE(strip.isVisible()) << "never without the device";
  window.show();
  // With the window shown again, only the off state can keep the strip hidden, and LifeLost must
  // not replace the text.
  strip.SetOn(false);
  strip.Caption(Cue::LifeLost);
  EXPECT_FALSE(strip.isVisible());
  EXPECT_EQ(strip.text(), QStringLiteral("[bonus]"));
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
