// The device right after start-up.
#include <gtest/gtest.h>

#include "testdevice.h"

namespace chompo {
namespace {

TEST(Startup, PanelShowsOnlyTheZeroAtTheRightEnd) {
  TestDevice d;
  d.Create();
  EXPECT_EQ(d.ReadOut(), "       0");
  EXPECT_EQ(d.Lit(), "");
  EXPECT_FALSE(G.InGioco);
  EXPECT_FALSE(G.PuoMuovere);
  EXPECT_EQ(d.host.errors_shown, 0);
  EXPECT_FALSE(d.host.terminate_requested);
}

TEST(Startup, MissingBeepClipShowsTheErrorOnceAndEndsWithNoChannelOpen) {
  TestDevice d(TestDevice::Options{.clips = false});
  d.sound.AddClip(kBonusClip, 900);  // present, but never reached: the first failure ends the block
  d.Create();
  EXPECT_EQ(d.host.errors_shown, 1);
  EXPECT_STREQ(d.host.last_error, kSoundFolderError);
  EXPECT_TRUE(d.host.terminate_requested);
  for (const char* name : {"MPlayer_Beep", "MPlayer_Bonus", "MPlayer_Point", "MPlayer_Musiche"}) {
    EXPECT_FALSE(d.sound.Find(name)->IsOpen()) << name;
  }
  // The rest of the set-up still runs.
  EXPECT_EQ(d.ReadOut(), "       0");
}

TEST(Startup, OnlyErroreMissingStartsNormally) {
  TestDevice d;
  d.sound.RemoveClip(kErroreClip);
  d.Create();
  EXPECT_EQ(d.host.errors_shown, 0);
  EXPECT_FALSE(d.host.terminate_requested);
}

}  // namespace
}  // namespace chompo
