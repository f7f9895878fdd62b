// Collisions on virtual time: ghosts eaten with power and their bonuses, lives lost, the cell-33 clause, two
// ghosts on one cell, and what a catch does to a pending wait, pause or cage return.
#include <gtest/gtest.h>

#include <string>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

void PowerOn() {
  G.Pillola = 1;
  G.BonusFantasma = 200;
  Form1.TimerPillola->SetEnabled(true);
}

std::string Active() {
  std::string s;
  for (int n = 1; n <= G.NumFantasmi; ++n) s += G.Fantasmi[n].Attivo ? char('0' + n) : '-';
  return s;
}

struct EatStep {
  int ghost;
  bool new_star;       // a star grabbed just before
  const char* bonus;   // read-out during the pause
  int score;           // after the catch
  const char* cage;    // after the return
};

// 200, 400, 800 on one star; a new star brings the next ghost back to 200.
TEST(GhostEaten, BonusDoublesPerGhostAndANewStarResetsIt) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  PowerOn();
  PlaceMan(44);
  const EatStep steps[] = {
      {1, false, "     200", 200, "123"},
      {2, false, "     400", 600, "123"},
      {3, false, "     800", 1400, "123"},
      {2, true, "     200", 1400 + 100 + 200, "123"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.score);
    if (s.new_star) {
      PlaceMan(18);
      d.Key(kKeyLeft);  // the star on 17
      d.Advance(600);
    }
    PlaceGhost(s.ghost, ManCell());
    d.sound.Clear();
    Verifica_Collisione();
    EXPECT_EQ(d.ReadOut(), s.bonus);
    EXPECT_EQ(ScreenName(), "Bonus");
    EXPECT_EQ(G.Score, s.score);
    EXPECT_EQ(G.UltimoFantasma, s.ghost);
    EXPECT_FALSE(G.Fantasmi[s.ghost].Attivo);
    EXPECT_FALSE(G.PuoMuovere);
    // The freeze silences beep and point, then the bonus clip sounds.
    ASSERT_EQ(d.sound.EventCount(), 3);
    EXPECT_STREQ(d.sound.Event(2).channel, "MPlayer_Bonus");
    // The caught ghost stays lit where it was until its return.
    d.Advance(1199);
    EXPECT_TRUE(G.Gh[G.OminoY][G.OminoX]->Visible());
    EXPECT_FALSE(G.PuoMuovere);
    d.Advance(1);
    EXPECT_EQ(Cage(), s.cage);
    EXPECT_FALSE(G.Gh[G.OminoY][G.OminoX]->Visible());
    char score[16];
    std::snprintf(score, sizeof score, "P=%06d", s.score);
    EXPECT_EQ(d.ReadOut(), score);
    EXPECT_EQ(ScreenName(), "Gioco");
    EXPECT_TRUE(G.PuoMuovere);
    EXPECT_TRUE(Form1.TimerFantasmi->Enabled());
    Form1.TimerFantasmi->SetEnabled(false);
  }
}

struct BonusCase {
  int score, vite;
  int score_after;
  const char* resumed;  // read-out when the pause ends
  int vite_after;
};

// The bonus goes through the score rule at once; a life it earns is paid when the pause ends.
TEST(GhostEaten, ScoreWrapsAndTheExtraLifeWaitsForTheEndOfThePause) {
  const BonusCase cases[] = {
      {0, 3, 200, "A=000200", 3},
      {999900, 3, 100, "A=000100", 3},
      {4900, 2, 5100, "A=005100", 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.score);
    TestDevice d;
    d.Create();
    StartGame(d, 2);
    G.Score = k.score;
    G.Vite = k.vite;
    PowerOn();
    PlaceGhost(1, ManCell());
    Verifica_Collisione();
    EXPECT_EQ(G.Score, k.score_after);
    EXPECT_EQ(G.Vite, k.vite);
    d.Advance(1200);
    EXPECT_EQ(d.ReadOut(), k.resumed);
    EXPECT_EQ(G.Vite, k.vite_after);
  }
}

TEST(LifeLost, TwoGhostsOnTheMansCellCostOneLife) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  PlaceGhost(1, 58);
  PlaceGhost(2, 58);
  Verifica_Collisione();
  EXPECT_EQ(Active(), "---");
  d.Advance(2000);
  EXPECT_EQ(G.Vite, 2);
  EXPECT_EQ(Figures(), "");
  EXPECT_TRUE(Form1.Timer_MusicaInizio->Enabled());
}

// With power the second ghost on the cell is caught by the check at the end of the first one's return.
TEST(GhostEaten, SecondGhostOnTheCellIsEatenAtTheFirstOnesReturn) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  PowerOn();
  PlaceGhost(1, 58);
  PlaceGhost(2, 58);
  Verifica_Collisione();
  EXPECT_EQ(Active(), "-2-");
  EXPECT_EQ(G.Score, 200);
  d.Advance(1200);
  EXPECT_EQ(G.Score, 600);
  EXPECT_EQ(G.UltimoFantasma, 2);
  EXPECT_EQ(Cage(), "013");  // ghost 1 into the farthest free slot
  d.Advance(1200);
  EXPECT_EQ(Cage(), "213");
  EXPECT_EQ(Active(), "---");
}

// Power ran out before the return: the second ghost costs a life, and the end of the bonus pause that was still
// pending must not wake the game in the middle of it, nor after game over.
TEST(LifeLost, CancelsAPendingBonusPauseAndCageReturn) {
  for (int lives : {2, 1}) {
    SCOPED_TRACE(lives);
    TestDevice d;
    d.Create();
    StartGame(d, 3);
    G.Vite = lives;
    PowerOn();
    PlaceGhost(1, 58);
    PlaceGhost(2, 58);
    Verifica_Collisione();
    G.Pillola = 0;  // as if the last power beat had just passed
    Form1.TimerPillola->SetEnabled(false);
    d.Advance(1200);  // the return finds ghost 2 on the man's cell
    EXPECT_TRUE(Form1.Timer_MusicaErrore->Enabled());
    EXPECT_FALSE(Form1.Timer_MusicaSpeciale->Enabled());
    EXPECT_FALSE(Form1.TimerMangiato->Enabled());
    d.Advance(1999);
    EXPECT_FALSE(G.PuoMuovere);
    EXPECT_EQ(Armed(d), "Timer_MusicaErrore");
    d.Advance(1);
    EXPECT_EQ(Armed(d), lives > 1 ? "Timer_MusicaInizio" : "");
    EXPECT_EQ(G.InGioco, lives > 1);
  }
}

// A released ghost waiting on cell 33 can be caught there; without power that is a life.
TEST(Cell33, ManSteppingOntoAWaitingGhostLosesALife) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerFantasmi->SetEnabled(false);
  PlaceMan(23);
  d.Advance(2840);
  ASSERT_EQ(G.FantasmaInAttesa, 1);
  d.Key(kKeyDown);
  EXPECT_EQ(ManCell(), 33);
  EXPECT_TRUE(Form1.Timer_MusicaErrore->Enabled());
  EXPECT_FALSE(Form1.TimerLibera2->Enabled());
}

// With power the clause eats the ghost standing on cell 33, not ghost 1 elsewhere nor one in a slot.
TEST(Cell33, WithPowerTheGhostStandingThereIsEatenAndCagedOnce) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  d.Advance(4260);  // ghost 2 released; ghost 1 walking since 2130
  ASSERT_EQ(G.FantasmaInAttesa, 2);
  ASSERT_EQ(Cage(), "003");
  PlaceGhost(1, 11);
  PowerOn();
  PlaceMan(23);
  d.Key(kKeyDown);
  EXPECT_EQ(G.UltimoFantasma, 2);
  EXPECT_EQ(G.FantasmaInAttesa, 0);
  EXPECT_EQ(Active(), "1--");
  EXPECT_EQ(G.Score, 200);
  d.Advance(1200);
  EXPECT_EQ(Cage(), "023");
  EXPECT_FALSE(d.Shown("Im_Gh33"));
  EXPECT_EQ(Active(), "1--");
}

// A catch cuts a released ghost's wait short; it waits a full 710 ms again once play resumes.
TEST(Cell33, WaitCutShortByACatchStartsAgainWhenPlayResumes) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  d.Advance(4260);
  const std::int64_t released = d.clock.Now();
  PlaceGhost(1, 57);
  PowerOn();
  d.Advance(100);
  d.Key(kKeyLeft);  // 58 to 57: the bar, and ghost 1
  EXPECT_EQ(G.UltimoFantasma, 1);
  EXPECT_EQ(G.FantasmaInAttesa, 2);
  EXPECT_FALSE(Form1.TimerLibera2->Enabled());
  const struct {
    std::int64_t at;  // after the release
    bool active;
  } rows[] = {{710, false}, {1299, false}, {1300 + 709, false}, {1300 + 710, true}};
  for (const auto& r : rows) {
    d.Advance(released + r.at - d.clock.Now());
    EXPECT_EQ(G.Fantasmi[2].Attivo, r.active) << r.at;
  }
  EXPECT_EQ(G.FantasmaInAttesa, 0);
  EXPECT_EQ(Cage(), "013");
}

// A ghost eaten during the apple's pause lets play resume before its return; should another ghost be eaten
// before that return, the first goes into the cage at once, so the one return left carries the second.
TEST(GhostEaten, SecondCatchBeforeAPendingReturnCagesTheFirstGhostAtOnce) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  Form1.TimerFantasmi->SetEnabled(false);
  Form1.TimerLibera->SetEnabled(false);
  PowerOn();
  PlaceGhost(1, 44, false);  // eaten a moment ago, still shown where it was caught
  G.UltimoFantasma = 1;
  Form1.TimerMangiato->SetEnabled(true);
  d.Advance(500);
  PlaceGhost(2, ManCell());
  Verifica_Collisione();
  EXPECT_EQ(Cage(), "013");
  EXPECT_FALSE(d.Shown("Im_Gh44"));
  EXPECT_EQ(G.UltimoFantasma, 2);
  d.Advance(1199);
  EXPECT_EQ(Cage(), "013");
  d.Advance(1);
  EXPECT_EQ(Cage(), "213");
  EXPECT_EQ(Active(), "---");
}

// A missing error tune is nobody's business but the speaker's: the game goes on and nothing is reported.
TEST(LifeLost, UnopenableErrorTuneIsSilentAndTheGameGoesOn) {
  TestDevice d;
  d.sound.RemoveClip(kErroreClip);
  d.Create();
  StartGame(d, 2);
  for (int life = 3; life >= 1; --life) {
    PlaceGhost(1, ManCell());
    Verifica_Collisione();
    EXPECT_FALSE(d.sound.Find("MPlayer_Musiche")->IsOpen());
    d.Advance(2000);
    EXPECT_EQ(G.Vite, life - 1);
    if (life > 1) d.Advance(5500);  // intro, status screen, play
  }
  EXPECT_FALSE(G.InGioco);
  EXPECT_TRUE(d.Shown("Im_Over"));
  EXPECT_EQ(d.host.errors_shown, 0);
  EXPECT_FALSE(d.host.terminate_requested);
  // Game over loads the start tune again, so the next game plays it.
  Puls_AmaClick();
  EXPECT_TRUE(d.sound.Find("MPlayer_Musiche")->Playing());
}

}  // namespace
}  // namespace chompo
