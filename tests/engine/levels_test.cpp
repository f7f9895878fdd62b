// The course of a game on virtual time: start screen, intro, status screen, play, cleared boards, the GOOD bonus,
// lives lost, the end at level 100, game over with the high score, and a second game.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

struct Moment {
  std::int64_t at;       // ms after the timeline's zero
  const char* readout;
  const char* figures;   // see Figures()
  int weight;            // items shown
  const char* armed;     // nullptr: not checked
  const char* screen = nullptr;   // the read-out's phase (see ScreenName()); nullptr: not checked
};

void Walk(TestDevice& d, std::int64_t zero, const Moment* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const Moment& m = rows[i];
    SCOPED_TRACE(m.at);
    d.Advance(zero + m.at - d.clock.Now());
    EXPECT_EQ(d.ReadOut(), m.readout);
    EXPECT_EQ(Figures(), m.figures);
    EXPECT_EQ(d.ShownItemWeight(), m.weight);
    EXPECT_EQ(G.PuntiRimasti, m.weight);
    if (m.armed) {
      EXPECT_EQ(Armed(d), m.armed);
    }
    if (m.screen) {
      EXPECT_EQ(ScreenName(), m.screen);
    }
  }
}

// The man on 23 takes the dot on 22, the board's last item; the gate's tick 600 ms later clears the level.
// Returns the time of that tick.
std::int64_t TakeLastItem(TestDevice& d) {
  KeepItems(d, {22});
  PlaceMan(23);
  d.Key(kKeyLeft);
  return d.clock.Now() + 600;
}

TEST(GameStart, AmateurTimelineFromClickToPlay) {
  TestDevice d;
  d.store.SetText("HiscoreA", "12345");
  d.Create();
  EXPECT_EQ(ScreenName(), "Accensione");
  Puls_AmaClick();
  const Moment rows[] = {
      {0, "A 012345", "H2 H3", 20, "Timer_MusicaInizio", "Inizio"},
      {3499, "A 012345", "H2 H3", 20, "Timer_MusicaInizio", "Inizio"},
      {3500, "-- 01 --", "H2 H3", 20, "Timer_MostraLivello", "Livello"},
      {5499, "-- 01 --", "H2 H3", 20, nullptr},
      {5500, "A#000000", "H2 H3", 20, "Timer_MostraVite", "Stato"},
      {7499, "A#000000", "H2 H3", 20, nullptr},
      {7500, "A=000000", "M58 H2 H3", 20, "TimerFantasmi TimerLibera", "Gioco"},
  };
  Walk(d, 0, rows, std::size(rows));
  EXPECT_TRUE(G.PuoMuovere);
  EXPECT_EQ(G.Livello, 1);
  EXPECT_EQ(G.Vite, 3);
  EXPECT_EQ(G.ProssimaVita, 5000);
  // The START clip held by the music channel is the only cue, at the click.
  ASSERT_GE(d.sound.EventCount(), 1);
  const SoundEvent& e = d.sound.Event(d.sound.EventCount() - 1);
  EXPECT_STREQ(e.channel, "MPlayer_Musiche");
  EXPECT_EQ(e.op, SoundOp::Play);
  EXPECT_EQ(e.time, 0);
  EXPECT_STREQ(d.sound.Find("MPlayer_Musiche")->OpenClip(), kStartClip);
}

TEST(GameStart, ProfessionalFillsThreeSlotsAndShowsItsOwnBest) {
  TestDevice d;
  d.store.SetText("HiscoreA", "777");
  d.store.SetText("HiscoreP", "4200");
  d.Create();
  Puls_ProClick();
  const Moment rows[] = {
      {0, "P 004200", "H1 H2 H3", 20, nullptr},
      {3500, "-- 01 --", "H1 H2 H3", 20, nullptr},
      {5500, "P#000000", "H1 H2 H3", 20, nullptr},
      {7500, "P=000000", "M58 H1 H2 H3", 20, "TimerFantasmi TimerLibera"},
  };
  Walk(d, 0, rows, std::size(rows));
}

// A stored best edited into something negative must not stop the game from starting.
TEST(GameStart, NegativeStoredBestShowsZerosAndTheGameStarts) {
  TestDevice d;
  d.store.SetText("HiscoreA", "-42");
  d.Create();
  Puls_AmaClick();
  EXPECT_EQ(d.ReadOut(), "A 000000");
  d.Advance(7500);
  EXPECT_EQ(d.ReadOut(), "A=000000");
  EXPECT_EQ(Figures(), "M58 H2 H3");
}

TEST(GameStart, ClicksDuringAGameAreIgnoredInEveryPhase) {
  TestDevice d;
  d.Create();
  Puls_AmaClick();
  for (std::int64_t at : {100, 4000, 6000, 8000}) {
    d.Advance(at - d.clock.Now());
    const std::string before = d.ReadOut() + Figures() + Armed(d);
    Puls_ProClick();
    Puls_AmaClick();
    Puls_TimeClick();
    EXPECT_EQ(d.ReadOut() + Figures() + Armed(d), before) << at;
    EXPECT_EQ(G.NumFantasmi, 2);
  }
}

TEST(LevelCleared, WithoutBonusTheNextIntroFollowsAfter1500Ms) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  PlaceGhost(1, 11);
  const std::int64_t tick = TakeLastItem(d);
  EXPECT_EQ(Figures(), "M22 G11 H3");
  const Moment rows[] = {
      {-1, "A=000005", "M22 G11 H3", 0, "TimerOmino", "Gioco"},
      // The score stays up while the next intro's timer runs: it is no start screen's high score.
      {0, "A=000005", "H3", 0, "Timer_MusicaInizio", "FineLivello"},
      {1499, "A=000005", "H3", 0, nullptr, "FineLivello"},
      {1500, "-- 02 --", "H2 H3", 20, "Timer_MostraLivello", "Livello"},
      {3500, "A#000005", "H2 H3", 20, "Timer_MostraVite", "Stato"},
      {5500, "A=000005", "M58 H2 H3", 20, "TimerFantasmi TimerLibera", "Gioco"},
  };
  Walk(d, tick, rows, std::size(rows));
  EXPECT_EQ(G.Livello, 2);
  EXPECT_FALSE(G.Fantasmi[1].Attivo);
}

TEST(LevelCleared, AfterEveryFifthLevelTheGoodBonusPaysAThousand) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  G.Livello = 5;
  G.Score = 4000;
  G.Vite = 2;
  Mostra_ViteDiRiserva();
  Form1.Im_Mela->SetVisible(true);
  PlaceGhost(2, 46);
  const std::int64_t tick = TakeLastItem(d);
  const Moment rows[] = {
      {-1, "A-004005", "M22 G46 H2 apple", 0, nullptr, "Gioco"},
      {0, "A-004005", "H2", 0, "TimerProcGood", "FineLivello"},
      {600, "  9ood  ", "H2", 0, nullptr, "Good"},
      {1200, "        ", "H2", 0, nullptr},
      {1800, "  9ood  ", "H2", 0, nullptr},
      {2400, "        ", "H2", 0, nullptr},
      {3000, "  9ood  ", "H2", 0, nullptr},
      {3600, "        ", "H2", 0, nullptr},
      {4200, "     200", "H2", 0, nullptr},
      {4800, "     400", "H2", 0, nullptr},
      {5400, "     600", "H2", 0, nullptr},
      {6000, "     800", "H2", 0, "TimerProcGood"},
      {6600, "    1000", "H2", 0, "Timer_MusicaInizio", "Good"},
      {8099, "    1000", "H2", 0, nullptr, "Good"},
      {8100, "-- 06 --", "H2 H3", 20, "Timer_MostraLivello", "Livello"},
      {10100, "A#005005", "H2 H3", 20, nullptr},  // the life the bonus gave shows only now
      {12100, "A=005005", "M58 H2 H3", 20, "TimerFantasmi TimerLibera"},
  };
  Walk(d, tick, rows, std::size(rows));
  EXPECT_EQ(G.Livello, 6);
  EXPECT_EQ(G.Vite, 3);
  EXPECT_EQ(G.ProssimaVita, 25000);
}

struct GoodCase {
  int score, vite, next;
  int score_after, vite_after, next_after;
};

// The thousand points of the GOOD bonus under the score rule and the extra-life rule.
TEST(LevelCleared, GoodTotalFollowsTheScoreAndLifeRules) {
  const GoodCase cases[] = {
      {4000, 2, 5000, 5000, 3, 25000},         // reaches the threshold: one more life
      {4500, 3, 5000, 5500, 3, 25000},         // three at most, the threshold still moves
      {3000, 1, 5000, 4000, 1, 5000},          // below: nothing
      {999500, 3, 1005000, 500, 3, 1005000},   // wraps; the threshold is not reduced
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.score);
    TestDevice d;
    d.Create();
    StartGame(d, 2);
    G.Score = k.score;
    G.Vite = k.vite;
    G.ProssimaVita = k.next;
    G.ContaGood = 4;
    G.BonusGood = 1000;
    const std::string before = d.ReadOut().substr(0, 2);
    TimerProcGoodTimer();
    EXPECT_EQ(G.Score, k.score_after);
    EXPECT_EQ(G.Vite, k.vite_after);
    EXPECT_EQ(G.ProssimaVita, k.next_after);
    EXPECT_EQ(d.ReadOut(), "    1000");
  }
}

TEST(LevelCleared, IntroShowsTheLevelAndRefillsTheAmateurCageWithSlotOneEmpty) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  const struct {
    int level;
    const char* readout;
  } cases[] = {{1, "-- 01 --"}, {9, "-- 09 --"}, {10, "-- 10 --"}, {23, "-- 23 --"}, {99, "-- 99 --"}};
  for (const auto& k : cases) {
    // As after a life lost with ghost 1 in slot 1 and ghost 2 released and waiting.
    G.Gabbia[1] = 1;
    G.Gabbia[2] = G.Gabbia[3] = 0;
    G.GhHome[1]->SetVisible(true);
    G.FantasmaInAttesa = 2;
    G.Livello = k.level;
    Timer_MusicaInizioTimer();
    EXPECT_EQ(d.ReadOut(), k.readout);
    EXPECT_EQ(Cage(), "012");
    EXPECT_FALSE(G.GhHome[1]->Visible());
    EXPECT_TRUE(G.GhHome[2]->Visible() && G.GhHome[3]->Visible());
    EXPECT_EQ(G.FantasmaInAttesa, 0);
    EXPECT_EQ(Form1.Timer_MusicaInizio->Interval(), 1500);
  }
}

TEST(LifeLost, IntroFollows3500MsAfterTheCatchAndKeepsTheItems) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  PlaceMan(25);
  d.Key(kKeyLeft);  // takes the dot on 24
  d.Advance(600);
  PlaceGhost(1, 23);
  d.sound.Clear();
  d.Key(kKeyLeft);  // onto the ghost
  const std::int64_t catch_time = d.clock.Now();
  EXPECT_EQ(d.sound.EventCount(), 5);  // beep and point stopped, then the error tune
  const Moment rows[] = {
      {0, "A=000005", "M23 G23 H3", 19, "Timer_MusicaErrore", "VitaPersa"},
      {1999, "A=000005", "M23 G23 H3", 19, "Timer_MusicaErrore", "VitaPersa"},
      // The score stays up while the next intro's timer runs: it is no start screen's high score.
      {2000, "A=000005", "", 19, "Timer_MusicaInizio", "VitaPersa"},
      {3500, "-- 01 --", "H2 H3", 19, "Timer_MostraLivello", "Livello"},
      {5500, "A=000005", "H2 H3", 19, nullptr, "Stato"},
      {7500, "A-000005", "M58 H2 H3", 19, "TimerFantasmi TimerLibera", "Gioco"},
  };
  Walk(d, catch_time, rows, std::size(rows));
  EXPECT_EQ(G.Vite, 2);
  EXPECT_STREQ(d.sound.Find("MPlayer_Musiche")->OpenClip(), kErroreClip);
}

TEST(GameEnd, ClearingLevel99EndsTheGameWithNothingLeftRunning) {
  TestDevice d;
  d.Create();
  StartGame(d, 3);
  G.Livello = 99;
  PlaceGhost(3, 47);
  Form1.Im_Mela->SetVisible(true);  // the apple out when the board is cleared: it goes with the game
  Form1.TimerMela->SetEnabled(true);
  const std::int64_t tick = TakeLastItem(d);
  d.Advance(tick - d.clock.Now());
  EXPECT_EQ(G.Livello, 100);
  EXPECT_FALSE(G.InGioco);
  EXPECT_EQ(Figures(), "H1 H2 OVER");
  EXPECT_EQ(ScreenName(), "Over");
  EXPECT_EQ(Armed(d), "");
  EXPECT_EQ(G.HiscoreP, 5);
  EXPECT_STREQ(d.store.Text("HiScoreP"), "5");
  EXPECT_STREQ(d.sound.Find("MPlayer_Musiche")->OpenClip(), kStartClip);
  const std::string after = d.ReadOut() + Figures();
  d.Advance(20000);
  EXPECT_EQ(d.ReadOut() + Figures(), after);
  // AMA and PRO work again.
  Puls_ProClick();
  EXPECT_EQ(d.ReadOut(), "P 000005");
  EXPECT_EQ(Figures(), "H1 H2 H3");
}

// Ends the game running now with the given score: the last life is lost to a ghost on the man's cell.
void EndGame(TestDevice& d, int score) {
  G.Vite = 1;
  G.Score = score;
  G.Pillola = 0;
  PlaceGhost(1, ManCell());
  Verifica_Collisione();
  d.Advance(2000);
  ASSERT_FALSE(G.InGioco);
}

struct HiScoreCase {
  const char* why;
  int ghosts;
  const char* stored_a;  // nullptr: absent
  const char* stored_p;
  int score;
  const char* after_a;
  const char* after_p;
  int writes;
};

TEST(HighScore, OnlyAStrictlyBetterScoreIsStoredAndOnlyForItsMode) {
  const HiScoreCase cases[] = {
      {"equal writes nothing", 2, "12345", "500", 12345, "12345", "500", 0},
      {"better amateur score", 2, "12345", "500", 12350, "12350", "500", 1},
      {"better professional score", 3, "12345", "500", 600, "12345", "600", 1},
      {"worse professional score", 3, "12345", "500", 499, "12345", "500", 0},
      {"first run, zero scored", 2, nullptr, nullptr, 0, nullptr, nullptr, 0},
      {"first run, something scored", 3, nullptr, nullptr, 35, nullptr, "35", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    TestDevice d;
    if (k.stored_a) d.store.SetText("HiscoreA", k.stored_a);
    if (k.stored_p) d.store.SetText("HiscoreP", k.stored_p);
    d.Create();
    StartGame(d, k.ghosts);
    EndGame(d, k.score);
    EXPECT_EQ(d.store.writes, k.writes);
    EXPECT_STREQ(d.store.Text("HiScoreA"), k.after_a);
    EXPECT_STREQ(d.store.Text("HiScoreP"), k.after_p);
    // The next game of the mode shows the best in memory, which follows the store.
    if (k.ghosts == 3) Puls_ProClick(); else Puls_AmaClick();
    const char* best = k.ghosts == 3 ? k.after_p : k.after_a;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%c %06d", k.ghosts == 3 ? 'P' : 'A', best ? std::atoi(best) : 0);
    EXPECT_EQ(d.ReadOut(), shown);
  }
}

// Two games in one run: the second starts from the same values and must beat the first's best to be stored.
TEST(HighScore, SecondGameStartsAfreshAndShowsTheFirstGamesBest) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  G.Livello = 7;
  G.ProssimaVita = 45000;
  EndGame(d, 5000);
  EXPECT_EQ(Figures(), "OVER");

  Puls_AmaClick();
  EXPECT_EQ(d.ReadOut(), "A 005000");
  EXPECT_EQ(Figures(), "H2 H3");
  EXPECT_EQ(G.Score, 0);
  EXPECT_EQ(G.Vite, 3);
  EXPECT_EQ(G.ProssimaVita, 5000);
  EXPECT_EQ(G.Livello, 1);
  EXPECT_EQ(d.ShownItemWeight(), 20);
  d.Advance(7500);
  EXPECT_EQ(d.ReadOut(), "A=000000");
  EndGame(d, 3000);

  EXPECT_EQ(G.HiscoreA, 5000);
  EXPECT_STREQ(d.store.Text("HiScoreA"), "5000");
  EXPECT_EQ(d.store.writes, 1);
  Puls_AmaClick();
  EXPECT_EQ(d.ReadOut(), "A 005000");
}

}  // namespace
}  // namespace chompo
