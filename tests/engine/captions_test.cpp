// Captions for the sounds on virtual time: each cue named as the game plays it, and the beep held back so the
// ghosts' step and the power beat do not flood the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

struct Heard {
  long at;
  std::string cue;
  bool operator==(const Heard&) const = default;
};
void PrintTo(const Heard& h, std::ostream* os) {
  *os << h.at << " " << h.cue;
}

struct Listener {
  const VirtualClock* clock;
  std::vector<Heard> heard;
  static void Caption(void* context, Cue cue) {
    auto* self = static_cast<Listener*>(context);
    self->heard.push_back({static_cast<long>(self->clock->Now()), CueName(cue)});
  }
};

TEST(Captions, EachCueOfAGameIsNamedAndTheStepHeldBack) {
  TestDevice d({.captions = true});
  Listener l{&d.clock, {}};
  d.captioned.SetListener(Listener::Caption, &l);
  d.Create();  // opening the channels sounds nothing

  Puls_AmaClick();
  d.Advance(11000);  // play from 7500: ghost steps at 8210, 8920, 9630, 10340; ghost 1 waits on 33 from 10340
  d.Key(kKeyLeft);   // the bar on 57
  // Power as a star gives it, and a ghost on the man's cell: eaten.
  G.Pillola = 1;
  G.BonusFantasma = 200;
  Form1.TimerPillola->SetEnabled(true);
  PlaceGhost(2, ManCell());
  Verifica_Collisione();
  d.Advance(1600);  // power beats from 11250, every 250 ms
  G.Pillola = 0;
  Form1.TimerPillola->SetEnabled(false);
  PlaceGhost(1, ManCell());
  Verifica_Collisione();  // no power: a life lost

  const std::vector<Heard> expected = {
      {0, "start tune"},    {8210, "step"},
      {10340, "step"},  // 2130 ms after the last step caption; 8920 and 9630 fell within 2000
      {11000, "grab"},      {11000, "bonus"},
      {12500, "step"},  // the power beat: the first of its beats 2000 ms or more after 10340
      {12600, "life lost"},
  };
  EXPECT_EQ(l.heard, expected);
}

TEST(Captions, OnlyTheBeepIsThrottledAndEveryPlayIsPassedOn) {
  VirtualClock clock;
  RecordingSound recorded(clock);
  recorded.AddClip(kBeepClip, 50);
  recorded.AddClip(kPointClip, 120);
  recorded.AddClip(kStartClip, 3000);
  CaptionedSound captioned(
      recorded, [](void* c) { return static_cast<VirtualClock*>(c)->Now(); }, &clock);
  Listener l{&clock, {}};
  SoundChannel* beep = captioned.CreateChannel("MPlayer_Beep");
  SoundChannel* point = captioned.CreateChannel("MPlayer_Point");
  SoundChannel* tune = captioned.CreateChannel("MPlayer_Musiche");
  SoundChannel* other = captioned.CreateChannel("Another");
  for (auto [c, clip] :
       {std::pair{beep, kBeepClip}, {point, kPointClip}, {tune, kStartClip}, {other, kBeepClip}}) {
    c->SetFileName(clip);
    EXPECT_TRUE(c->Open());
  }

  beep->Play();  // no listener yet: nothing captioned, nothing held back
  captioned.SetListener(Listener::Caption, &l);
  const struct {
    long at;
    SoundChannel* channel;
  } plays[] = {
      {0, beep},     {1999, beep},  {2000, beep},  // held for 2000 ms from the last caption, then shown
      {2100, point}, {2200, point},                // grabs 100 ms apart: both
      {2300, other},                               // a channel the game does not have: nothing
      {2400, tune},
  };
  for (const auto& p : plays) {
    clock.Advance(p.at - clock.Now());
    EXPECT_TRUE(p.channel->Play());
  }
  tune->SetFileName(kErroreClip);
  EXPECT_FALSE(tune->Open());  // no such clip here: the channel stays closed
  EXPECT_FALSE(tune->Play());  // ... and the cue is still named
  EXPECT_STREQ(tune->ErrorText(), "The device is not open.");

  const std::vector<Heard> expected = {{0, "step"},    {2000, "step"},       {2100, "grab"},
                                       {2200, "grab"}, {2400, "start tune"}, {2400, "life lost"}};
  EXPECT_EQ(l.heard, expected);
  int plays_recorded = 0;
  for (int i = 0; i < recorded.EventCount(); ++i) plays_recorded += recorded.Event(i).op == SoundOp::Play;
  EXPECT_EQ(plays_recorded, 9);  // every Play reached the backend below
}

}  // namespace
}  // namespace chompo
