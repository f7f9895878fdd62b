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
  dev.Advance(7500);
  ASSERT_TRUE(G.InGioco);
  EXPECT_FALSE(strip.isVisible()) << "off by default";

  strip.SetOn(true);
  dev.Advance(1000);  // a ghost's step
  ASSERT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.text(), QStringLiteral("[step]"));
  auto below = [&] {
    const QRect d = window.frameGeometry();
    return strip.geometry().top() == d.bottom() + 1 + CaptionStrip::kGap &&
           strip.geometry().center().x() - d.center().x() <= 1 && d.center().x() - strip.geometry().center().x() <= 1;
  };
  EXPECT_TRUE(below());
  window.move(300, 200);
  EXPECT_TRUE(QTest::qWaitFor(below, 5000)) << "follows the device";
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
}

}  // namespace
}  // namespace chompo
