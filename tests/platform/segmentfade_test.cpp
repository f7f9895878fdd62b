// The liquid-crystal fade on virtual instants: the curves' values at a few times, fades taken over mid-way, a
// picture changed for another, and the moment nothing fades any more (when the paint may stop).
#include "segmentfade.h"

#include <gtest/gtest.h>

namespace chompo {
namespace {

constexpr ElementSpec kSpecs[] = {
    {"segment", {0, 0, 10, 10}, false, ElementKind::Picture, 3, Cursor::Arrow, nullptr, MouseRole::None},
    {"digit", {10, 0, 10, 10}, true, ElementKind::Picture, 5, Cursor::Arrow, nullptr, MouseRole::None},
    {"glyph7", {20, 0, 10, 10}, false, ElementKind::Picture, 7, Cursor::Arrow, nullptr, MouseRole::None},
};

class SegmentFadeTest : public ::testing::Test {
 protected:
  SegmentFadeTest() : list(kSpecs, 3) { fade.Settle(list); }

  Element& segment() { return list.At(0); }
  Element& digit() { return list.At(1); }

  DisplayList list;
  SegmentFade fade{20, 30};  // 20 ms to turn dark, 30 ms to clear
};

TEST_F(SegmentFadeTest, DarknessFollowsEachCurveAtItsInstants) {
  EXPECT_FALSE(fade.Fading(0));  // settled: nothing to paint
  segment().SetVisible(true);
  fade.Follow(list, 100);
  fade.Follow(list, 103);  // nothing changed since: the fade goes on from 100

  struct Instant {
    double at;
    bool hide;  // hide the segment at this instant first
    double shown, leaving;
    bool fading;
  } const instants[] = {
      {100, false, 0, 0, true},          // darkening: 1 - (1 - u)^2, u = (t - 100) / 20
      {105, false, 0.4375, 0, true},     // u = 0.25: 1 - 0.75^2
      {110, false, 0.75, 0, true},       // u = 0.5
      {115, false, 0.9375, 0, true},     // u = 0.75: 1 - 0.25^2
      {120, false, 1, 0, false},         // fully dark at 20 ms
      {200, true, 0, 1, true},           // clearing: (1 - u)^3, u = (t - 200) / 30
      {210, false, 0, 8.0 / 27, true},   // u = 1/3: (2/3)^3
      {215, false, 0, 0.125, true},      // u = 0.5: 0.5^3
      {225, false, 0, 1.0 / 216, true},  // u = 5/6: (1/6)^3
      {230, false, 0, 0, false},         // clear at 30 ms
  };
  for (const Instant& i : instants) {
    SCOPED_TRACE(i.at);
    if (i.hide) {
      segment().SetVisible(false);
      fade.Follow(list, i.at);
    }
    EXPECT_NEAR(fade.Shown(0, i.at).darkness, i.shown, 1e-9);
    EXPECT_NEAR(fade.Leaving(0, i.at).darkness, i.leaving, 1e-9);
    EXPECT_EQ(fade.Fading(i.at), i.fading);
  }
  EXPECT_EQ(fade.Leaving(0, 230).picture, kNoPicture);
  EXPECT_EQ(fade.Shown(1, 230).darkness, 1);  // the digit, shown and never changed, stays fully dark
}

TEST_F(SegmentFadeTest, AReversalGoesOnFromTheDarknessReached) {
  segment().SetVisible(true);
  fade.Follow(list, 0);
  segment().SetVisible(false);
  fade.Follow(list, 10);  // at 0.75: the clearing starts at u0 = 1 - cbrt(0.75) = 0.091440
  EXPECT_NEAR(fade.Leaving(0, 10).darkness, 0.75, 1e-9);
  EXPECT_EQ(fade.Leaving(0, 10).picture, 3);
  EXPECT_EQ(fade.Shown(0, 10).picture, kNoPicture);
  // Clear after (1 - 0.091440) * 30 = 27.2568 ms more.
  EXPECT_TRUE(fade.Fading(37.2));
  EXPECT_FALSE(fade.Fading(37.3));

  segment().SetVisible(true);
  fade.Follow(list, 20);  // u = 0.091440 + 10 / 30 = 0.424773: (0.575227)^3 = 0.190335
  EXPECT_NEAR(fade.Shown(0, 20).darkness, 0.190335, 1e-6);
  EXPECT_EQ(fade.Leaving(0, 20).picture, kNoPicture);  // the picture came back: nothing else is leaving
  // Darkening from u0 = 1 - sqrt(1 - 0.190335) = 0.100186: fully dark (1 - 0.100186) * 20 = 17.996 ms later.
  EXPECT_TRUE(fade.Fading(37.99));
  EXPECT_FALSE(fade.Fading(38.0));
}

TEST_F(SegmentFadeTest, AnotherPictureDarkensWhileTheOldOneClears) {
  digit().SetPictureFrom(list.At(2));
  fade.Follow(list, 0);
  EXPECT_EQ(fade.Shown(1, 10).picture, 7);
  EXPECT_NEAR(fade.Shown(1, 10).darkness, 0.75, 1e-9);  // darkening, u = 0.5
  EXPECT_EQ(fade.Leaving(1, 10).picture, 5);
  EXPECT_NEAR(fade.Leaving(1, 10).darkness, 8.0 / 27, 1e-9);  // clearing, u = 1/3
  // A hidden element draws nothing, whatever its picture: the new glyph clears in turn.
  digit().SetVisible(false);
  fade.Follow(list, 10);
  EXPECT_EQ(fade.Shown(1, 10).picture, kNoPicture);
  EXPECT_EQ(fade.Leaving(1, 10).picture, 7);  // darker (0.75) than the old glyph (0.296): its loss would show
  EXPECT_NEAR(fade.Leaving(1, 10).darkness, 0.75, 1e-9);
}

TEST_F(SegmentFadeTest, NewTimesTakeOverWithoutAJump) {
  segment().SetVisible(true);
  fade.Follow(list, 0);
  fade.SetTimes(40, 30, 10);  // at 0.75 (u = 0.5 of 20 ms), then a quarter of the rest per 10 ms of 40
  EXPECT_NEAR(fade.Shown(0, 10).darkness, 0.75, 1e-9);
  EXPECT_NEAR(fade.Shown(0, 20).darkness, 0.9375, 1e-9);  // u = 0.5 + 10 / 40 = 0.75
  EXPECT_TRUE(fade.Fading(29.9));
  EXPECT_FALSE(fade.Fading(30));
}

TEST_F(SegmentFadeTest, NoTimeSwitchesAtOnce) {
  SegmentFade instant(0, 0);
  instant.Settle(list);
  segment().SetVisible(true);
  instant.Follow(list, 5);
  EXPECT_EQ(instant.Shown(0, 5).darkness, 1);
  EXPECT_FALSE(instant.Fading(5));
  segment().SetVisible(false);
  instant.Follow(list, 6);
  EXPECT_EQ(instant.Leaving(0, 6).picture, kNoPicture);
  EXPECT_FALSE(instant.Fading(6));
}

}  // namespace
}  // namespace chompo
