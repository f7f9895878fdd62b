// The cage on virtual time: the release schedules, caging an eaten ghost, and power holding the release back.
#include <gtest/gtest.h>

#include <string>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

std::string Active() {
  std::string s;
  for (int n = 1; n <= G.NumFantasmi; ++n) s += G.Fantasmi[n].Attivo ? char('0' + n) : '-';
  return s;
}

struct ReleaseMoment {
  std::int64_t at;  // ms after the start of play
  const char* cage;
  const char* active;
  int waiting;      // the released ghost waiting on cell 33
  bool release_armed;
};

void WalkReleases(TestDevice& d, const ReleaseMoment* rows, int count) {
  const std::int64_t zero = d.clock.Now();
  // The ghosts' beat is stopped so that no ghost walks into the man: the cage's own timing is what is checked.
  Form1.TimerFantasmi->SetEnabled(false);
  for (int i = 0; i < count; ++i) {
    const ReleaseMoment& m = rows[i];
    SCOPED_TRACE(m.at);
    d.Advance(zero + m.at - d.clock.Now());
    EXPECT_EQ(Cage(), m.cage);
    EXPECT_EQ(Active(), m.active);
    EXPECT_EQ(G.FantasmaInAttesa, m.waiting);
    EXPECT_EQ(Form1.TimerLibera->Enabled(), m.release_armed);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(G.GhHome[k]->Visible(), G.Gabbia[k] != 0) << k;
  }
}

// Professional: out at 1.42 s, 4.26 s and 8.52 s, each walking 710 ms later; the timer stops one beat after.
TEST(CageRelease, ProfessionalSchedule) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  const ReleaseMoment rows[] = {
      {1419, "123", "---", 0, true},
      {1420, "023", "---", 1, true},  // ghost 1 onto cell 33
      {2129, "023", "---", 1, true},
      {2130, "023", "1--", 0, true},
      {2840, "203", "1--", 0, true},
      {4260, "003", "1--", 2, true},
      {4970, "003", "12-", 0, true},
      {5680, "030", "12-", 0, true},
      {7100, "300", "12-", 0, true},
      {8519, "300", "12-", 0, true},
      {8520, "000", "12-", 3, true},
      {9230, "000", "123", 0, true},
      {9939, "000", "123", 0, true},
      {9940, "000", "123", 0, false},
  };
  WalkReleases(d, rows, std::size(rows));
  EXPECT_TRUE(d.Shown("Im_Gh33"));
}

// Amateur: slot 1 starts empty, so the ghosts come out at 2.84 s and 7.1 s.
TEST(CageRelease, AmateurSchedule) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  const ReleaseMoment rows[] = {
      {0, "012", "--", 0, true},
      {1420, "102", "--", 0, true},
      {2839, "102", "--", 0, true},
      {2840, "002", "--", 1, true},
      {3550, "002", "1-", 0, true},
      {4260, "020", "1-", 0, true},
      {5680, "200", "1-", 0, true},
      {7100, "000", "1-", 2, true},
      {7810, "000", "12", 0, true},
      {8519, "000", "12", 0, true},
      {8520, "000", "12", 0, false},
  };
  WalkReleases(d, rows, std::size(rows));
}

// A ghost released while the man stands on cell 33 walks at once, and the check finds it there.
TEST(CageRelease, ReleaseOntoTheManIsACatchAtOnce) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  PlaceMan(33);
  d.Advance(1420);
  EXPECT_TRUE(Form1.Timer_MusicaErrore->Enabled());
  EXPECT_FALSE(Form1.TimerLibera2->Enabled());
  EXPECT_EQ(G.FantasmaInAttesa, 0);
}

// A wait restarted after a pause can overlap the next release (power may end during the pause, and the release
// restarts 1420 ms later): the earlier ghost walks from then on, so no ghost is left standing on cell 33 for good.
TEST(CageRelease, ReleaseWhileAnotherGhostStillWaitsSetsTheEarlierOneWalking) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  d.Advance(1420);
  ASSERT_EQ(G.FantasmaInAttesa, 1);
  G.Gabbia[1] = 2;  // as if ghost 2 had already moved up
  G.Gabbia[2] = 0;
  G.GhHome[1]->SetVisible(true);
  G.GhHome[2]->SetVisible(false);
  d.Advance(300);  // ghost 1's wait has 410 ms to go
  TimerLiberaTimer();
  EXPECT_TRUE(G.Fantasmi[1].Attivo);
  EXPECT_FALSE(G.Fantasmi[2].Attivo);
  EXPECT_EQ(G.FantasmaInAttesa, 2);
  d.Advance(709);
  EXPECT_FALSE(G.Fantasmi[2].Attivo);  // its own wait is a full 710 ms
  d.Advance(1);
  EXPECT_TRUE(G.Fantasmi[2].Attivo);
  EXPECT_EQ(G.FantasmaInAttesa, 0);
}

struct CageCase {
  int slots[4];   // before, slots 1..3
  int ghost;
  bool caged;
  const char* after;
};

// The free slot farthest from the exit takes the ghost; a full cage takes nothing and changes nothing.
TEST(Ingabbia, TakesTheFarthestFreeSlotAndNeverWritesOutsideTheCage) {
  const CageCase cases[] = {
      {{0, 0, 0, 0}, 2, true, "002"},
      {{0, 0, 0, 3}, 1, true, "013"},
      {{0, 1, 0, 0}, 2, true, "102"},
      {{0, 0, 2, 3}, 1, true, "123"},
      {{0, 1, 2, 3}, 1, false, "123"},
      {{0, 2, 3, 1}, 3, false, "231"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.after);
    TestDevice d;
    d.Create();
    G.NumFantasmi = 3;
    for (int i = 1; i <= 3; ++i) {
      G.Gabbia[i] = k.slots[i];
      G.GhHome[i]->SetVisible(k.slots[i] != 0);
    }
    G.Fantasmi[k.ghost].Attivo = !k.caged;  // a full cage must leave even this alone
    G.Gabbia[0] = 99;                       // the unused entry stays as it was
    EXPECT_EQ(Ingabbia(k.ghost), k.caged);
    EXPECT_EQ(Cage(), k.after);
    EXPECT_EQ(G.Gabbia[0], 99);
    EXPECT_FALSE(G.Fantasmi[k.ghost].Attivo && k.caged);
    if (!k.caged) {
      EXPECT_TRUE(G.Fantasmi[k.ghost].Attivo);
    }
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(G.GhHome[i]->Visible(), G.Gabbia[i] != 0) << i;
  }
}

// An eaten ghost caged behind ghost 3's slot is let out first.
TEST(Ingabbia, EatenGhostQueuesAheadOfAGhostInTheLastSlot) {
  TestDevice d;
  d.Create();
  G.NumFantasmi = 3;
  G.Gabbia[3] = 3;
  G.GhHome[3]->SetVisible(true);
  ASSERT_TRUE(Ingabbia(1));
  EXPECT_EQ(Cage(), "013");
  TimerLiberaTimer();
  EXPECT_EQ(Cage(), "103");
  TimerLiberaTimer();
  EXPECT_EQ(Cage(), "003");
  EXPECT_EQ(G.UltimoFantasma, 1);
}

int BeepPlays(TestDevice& d) {
  int plays = 0;
  for (int i = 0; i < d.sound.EventCount(); ++i) {
    const SoundEvent& e = d.sound.Event(i);
    if (e.op == SoundOp::Play && std::string(e.channel) == "MPlayer_Beep") ++plays;
  }
  return plays;
}

struct PowerMoment {
  std::int64_t at;  // ms after the star was grabbed
  int pillola;
  bool release_armed;
  bool power_armed;
  const char* cage;
};

// 32 beats of 250 ms, each with its cue; the release is held from the first beat and restarts afresh at the end.
TEST(Power, Lasts8000MsAndHoldsTheReleaseBack) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerFantasmi->SetEnabled(false);  // its step cue would mix with the power cue
  PlaceMan(18);
  d.Advance(100);
  d.sound.Clear();
  d.Key(kKeyLeft);  // the star on 17
  ASSERT_EQ(G.Pillola, 1);
  EXPECT_EQ(G.BonusFantasma, 200);
  const std::int64_t grab = d.clock.Now();
  const PowerMoment rows[] = {
      {249, 1, true, true, "012"},
      {250, 2, false, true, "012"},
      {1320, 6, false, true, "012"},  // the release beat that would have fallen here is held back
      {7750, 32, false, true, "012"},
      {7999, 32, false, true, "012"},
      {8000, 0, true, false, "012"},
      {9419, 0, true, false, "012"},
      {9420, 0, true, false, "102"},  // a full 1420 ms after the end of power
  };
  for (const auto& m : rows) {
    SCOPED_TRACE(m.at);
    d.Advance(grab + m.at - d.clock.Now());
    EXPECT_EQ(G.Pillola, m.pillola);
    EXPECT_EQ(Form1.TimerLibera->Enabled(), m.release_armed);
    EXPECT_EQ(Form1.TimerPillola->Enabled(), m.power_armed);
    EXPECT_EQ(Cage(), m.cage);
    if (m.at == 8000) {
      EXPECT_EQ(BeepPlays(d), 32);  // the grab stops the beep and plays the point clip: no beep play of its own
    }
  }
}

// A second star restarts the count, not the beat; the next ghost is worth 200 again.
TEST(Power, SecondStarRestartsTheCountAndKeepsThePhase) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerFantasmi->SetEnabled(false);
  PlaceMan(18);
  d.Key(kKeyLeft);
  const std::int64_t grab = d.clock.Now();
  d.Advance(3100);
  G.BonusFantasma = 800;
  PlaceMan(52);
  d.Key(kKeyLeft);  // the star on 51, 3100 ms after the first
  EXPECT_EQ(G.Pillola, 1);
  EXPECT_EQ(G.BonusFantasma, 200);
  EXPECT_EQ(d.clock.Find("TimerPillola")->Due(), grab + 3250);
  d.Advance(grab + 3250 - d.clock.Now());
  EXPECT_EQ(G.Pillola, 2);
  d.Advance(grab + 3250 + 31 * 250 - 1 - d.clock.Now());
  EXPECT_EQ(G.Pillola, 32);
  d.Advance(1);
  EXPECT_EQ(G.Pillola, 0);
  EXPECT_TRUE(Form1.TimerLibera->Enabled());
}

// A release beat between the grab and the first power beat still falls.
TEST(Power, ReleaseBeatBeforeTheFirstPowerBeatStillFalls) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerFantasmi->SetEnabled(false);
  PlaceMan(18);
  d.Advance(1300);
  d.Key(kKeyLeft);
  d.Advance(120);  // 1420 after the start of play
  EXPECT_EQ(Cage(), "102");
  d.Advance(130);  // the first power beat
  EXPECT_FALSE(Form1.TimerLibera->Enabled());
}

TEST(Power, EndingWithAnEmptyCageStopsTheReleaseOnItsFirstBeat) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerFantasmi->SetEnabled(false);
  PlaceGhost(1, 11);
  PlaceGhost(2, 12);
  Form1.TimerLibera->SetEnabled(false);
  G.Pillola = 32;
  Form1.TimerPillola->SetEnabled(true);
  d.Advance(250);
  EXPECT_EQ(G.Pillola, 0);
  EXPECT_TRUE(Form1.TimerLibera->Enabled());
  d.Advance(1420);
  EXPECT_FALSE(Form1.TimerLibera->Enabled());
  EXPECT_EQ(Cage(), "000");
}

}  // namespace
}  // namespace chompo
