// The man on virtual time: steps, the step gate, grabs and their sounds, the apple, the last item, the arrow buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "play.h"
#include "testdevice.h"

namespace chompo {
namespace {

using play::ManCell;
using play::PlaceGhost;

std::string Named(const char* prefix, int number) {
  char name[24];
  std::snprintf(name, sizeof name, "%s%d", prefix, number);
  return name;
}

// Every lit man segment, so a step that forgets to hide the old one shows up.
std::string Men() {
  std::string s;
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      if (G.Omino[r][c] && G.Omino[r][c]->Visible()) s += (s.empty() ? "" : " ") + std::string(G.Omino[r][c]->Name());
    }
  }
  return s;
}

// The sound operations since the log was last cleared, oldest first.
std::string Cues(TestDevice& d) {
  static const char* const kOps[] = {"SetFileName", "Open", "Play", "Stop"};
  std::string s;
  for (int i = 0; i < d.sound.EventCount(); ++i) {
    const SoundEvent& e = d.sound.Event(i);
    if (!s.empty()) s += ", ";
    s += kOps[static_cast<int>(e.op)];
    s += ' ';
    s += e.channel;
  }
  return s;
}

std::string Buttons(TestDevice& d) {
  std::string s;
  for (const char* name : {"Puls_Up", "Puls_Left", "Puls_Down", "Puls_Right"}) {
    if (d.Shown(name)) s += (s.empty() ? "" : " ") + std::string(name);
  }
  return s;
}

std::int64_t Due(TestDevice& d, const char* timer) { return d.clock.Find(timer)->Due(); }

// Play of an amateur game at level 1 with three lives, as at the start of a life but with the man placed on
// any cell and no ghost out of the cage: the board full, the ghosts' beat running, the gate ready.
void StartPlay(TestDevice& d, int cell) {
  d.Create();
  G.InGioco = true;
  G.NumFantasmi = 2;
  Prepara_Labirinto();
  G.Livello = 1;
  G.Vite = 3;
  G.ProssimaVita = 5000;
  G.Score = 0;
  G.OminoY = cell / 10;
  G.OminoX = cell % 10;
  G.Omino[G.OminoY][G.OminoX]->SetVisible(true);
  G.PuoMuovere = true;
  Form1.TimerFantasmi->SetEnabled(true);
  Mostra_LetteraModo();
  Mostra_ViteDiRiserva();
  Trasforma_Score(G.Score);
  d.sound.Clear();
}

// Hides every item but the ones named, keeping PuntiRimasti equal to what is shown.
void KeepOnly(TestDevice& d, std::initializer_list<const char*> keep) {
  for (int i = 0; i < d.face.Count(); ++i) {
    Element& e = d.face.At(i);
    const std::string name = e.Name();
    if (name.rfind("Im_Punti", 0) != 0 && name.rfind("Im_Stella", 0) != 0) continue;
    bool kept = false;
    for (const char* k : keep) kept = kept || name == k;
    e.SetVisible(kept);
  }
  G.PuntiRimasti = d.ShownItemWeight();
}

// A life was lost: the collision check ran and found a ghost without power.
bool LifeLost() { return Form1.Timer_MusicaErrore->Enabled(); }

struct StepCase {
  const char* why;
  int from;
  int key;
  int to;
  int points;         // and the read-out shows the new score
  int weight;         // off PuntiRimasti, onto ContaMela
  const char* taken;  // the item element hidden, or nullptr
};

// One accepted press from every kind of cell: where the man ends, what he takes and what it sounds like.
TEST(ManStep, MovesAlongOpenPassagesAndOnlyALeftStepGrabs) {
  constexpr int L = kKeyLeft, R = kKeyRight, U = kKeyUp, D = kKeyDown;
  const StepCase cases[] = {
      {"left from 21 wraps to 28 and takes its dot", 21, L, 28, 5, 1, "Im_Punti28"},
      {"left from 41 wraps to 48 and takes its dot", 41, L, 48, 5, 1, "Im_Punti48"},
      {"right from 28 wraps to 21, nothing there", 28, R, 21, 0, 0, nullptr},
      {"right from 48 wraps to 41", 48, R, 41, 0, 0, nullptr},
      {"left onto a dot", 23, L, 22, 5, 1, "Im_Punti22"},
      {"left onto a bar", 32, L, 31, 10, 2, "Im_Punti31"},
      {"left onto the 17-wide bar", 38, L, 37, 10, 2, "Im_Punti37"},
      {"left onto a star", 18, L, 17, 100, 1, "Im_Stella17"},
      {"left onto the other star", 52, L, 51, 100, 1, "Im_Stella51"},
      {"left onto an empty cell", 24, L, 23, 0, 0, nullptr},
      {"down onto a dot leaves it", 12, D, 22, 0, 0, nullptr},
      {"up onto a star leaves it", 27, U, 17, 0, 0, nullptr},
      {"right onto a bar leaves it", 56, R, 57, 0, 0, nullptr},
      {"down from the cage exit", 33, D, 43, 0, 0, nullptr},
      {"up the shaft above the apple", 36, U, 26, 0, 0, nullptr},
      {"left from 11 is closed", 11, L, 11, 0, 0, nullptr},
      {"left from 31 is closed", 31, L, 31, 0, 0, nullptr},
      {"left from 51 is closed", 51, L, 51, 0, 0, nullptr},
      {"right from 18 is closed", 18, R, 18, 0, 0, nullptr},
      {"right from 38 is closed", 38, R, 38, 0, 0, nullptr},
      {"right from 58 is closed", 58, R, 58, 0, 0, nullptr},
      {"up out of row 1 is closed", 12, U, 12, 0, 0, nullptr},
      {"down out of row 5 is closed", 55, D, 55, 0, 0, nullptr},
      {"left on 36 without the apple only spends the step", 36, L, 36, 0, 0, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    TestDevice d;
    StartPlay(d, k.from);
    d.Advance(100);

    d.Key(k.key);

    EXPECT_EQ(ManCell(), k.to);
    EXPECT_EQ(Men(), Named("Im_Omino", k.to));
    EXPECT_EQ(G.Score, k.points);
    EXPECT_EQ(G.PuntiRimasti, 20 - k.weight);
    EXPECT_EQ(d.ShownItemWeight(), G.PuntiRimasti);
    EXPECT_EQ(G.ContaMela, k.weight);
    if (k.taken) {
      EXPECT_FALSE(d.Shown(k.taken));
    }
    char score[16];
    std::snprintf(score, sizeof score, "A=%06d", k.points);
    EXPECT_EQ(d.ReadOut(), score);
    // A grab stops a beep that may be sounding before the point clip starts.
    EXPECT_EQ(Cues(d), k.taken ? "Stop MPlayer_Beep, Play MPlayer_Point" : "");
    EXPECT_EQ(G.Pillola, k.taken && std::string(k.taken).rfind("Im_Stella", 0) == 0 ? 1 : 0);
    // Whether the man moved or not, the gate closes for a full 600 ms.
    EXPECT_FALSE(G.PuoMuovere);
    EXPECT_TRUE(Form1.TimerOmino->Enabled());
    EXPECT_EQ(Due(d, "TimerOmino"), 100 + 600);
  }
}

// Through the real start of a game: the man is placed on 58 with the gate ready, so the first press counts.
TEST(ManStep, FirstKeyAfterTheRealStartOfPlayIsTakenAtOnce) {
  TestDevice d;
  d.Create();
  Puls_AmaClick();
  d.Advance(7499);
  d.Key(kKeyLeft);  // status screen: dropped
  EXPECT_EQ(Men(), "");
  d.Advance(1);  // 7,500: play
  EXPECT_EQ(Men(), "Im_Omino58");
  EXPECT_EQ(d.ReadOut(), "A=000000");
  d.sound.Clear();
  d.Key(kKeyLeft);
  EXPECT_EQ(Men(), "Im_Omino57");
  EXPECT_EQ(d.ReadOut(), "A=000010");
  EXPECT_EQ(Cues(d), "Stop MPlayer_Beep, Play MPlayer_Point");
  EXPECT_EQ(Due(d, "TimerOmino"), 7500 + 600);
}

struct GateStep {
  std::int64_t at;  // virtual time of the check, and of the press if there is one
  int key;          // 0: no press
  int cell;
  bool may_move;
};

// One step per 600 ms: a press while the gate waits is dropped, not kept for when it opens.
TEST(ManStep, GateTakesOneStepPer600MsAndDropsPressesWhileWaiting) {
  TestDevice d;
  StartPlay(d, 58);
  const GateStep timeline[] = {
      {0, kKeyLeft, 57, false},   // accepted at once: the gate starts ready
      {300, kKeyLeft, 57, false}, // dropped
      {599, 0, 57, false},
      {600, 0, 57, true},  // the tick opens the gate and does not step by itself
      {1600, 0, 57, true}, // nothing was queued
      {1600, kKeyLeft, 56, false},
      {2199, kKeyUp, 56, false},
      {2200, 0, 56, true},
      {2200, kKeyUp, 46, false},
      {2800, kKeyDown, 56, false},
  };
  for (const auto& s : timeline) {
    SCOPED_TRACE(s.at);
    d.Advance(s.at - d.clock.Now());
    if (s.key) d.Key(s.key);
    EXPECT_EQ(ManCell(), s.cell);
    EXPECT_EQ(Men(), Named("Im_Omino", s.cell));
    EXPECT_EQ(G.PuoMuovere, s.may_move);
    EXPECT_EQ(Form1.TimerOmino->Enabled(), !s.may_move);
  }
}

// A step against a wall is still a step for the gate and for the collision check.
TEST(ManStep, ClosedPassageClosesTheGateAndRunsTheCheck) {
  const struct {
    int cell, key;
  } cases[] = {{11, kKeyLeft}, {18, kKeyRight}, {12, kKeyUp}, {57, kKeyDown}, {36, kKeyLeft}};
  for (const auto& k : cases) {
    for (bool ghost_there : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.cell << " key " << k.key << (ghost_there ? " with a ghost" : ""));
      TestDevice d;
      StartPlay(d, k.cell);
      if (ghost_there) PlaceGhost(1, k.cell);

      d.Key(k.key);

      EXPECT_EQ(ManCell(), k.cell);
      EXPECT_FALSE(G.PuoMuovere);
      EXPECT_EQ(LifeLost(), ghost_there);
      // The catch freezes the gate at once; otherwise it waits its 600 ms.
      EXPECT_EQ(Form1.TimerOmino->Enabled(), !ghost_there);
    }
  }
}

// A star gives power; a second one while power runs starts the count and the ghost bonus over, on the same beat.
TEST(ManStep, StarGivesPowerAndASecondStarStartsItOver) {
  TestDevice d;
  StartPlay(d, 18);
  d.Key(kKeyLeft);
  EXPECT_EQ(G.Pillola, 1);
  EXPECT_EQ(G.BonusFantasma, 200);
  EXPECT_TRUE(Form1.TimerPillola->Enabled());
  EXPECT_EQ(Due(d, "TimerPillola"), 250);

  TestDevice e;
  StartPlay(e, 52);
  G.Pillola = 9;
  G.BonusFantasma = 800;  // two ghosts already eaten on the first star
  Form1.TimerPillola->SetEnabled(true);
  e.Advance(100);
  e.Key(kKeyLeft);
  EXPECT_EQ(ManCell(), 51);
  EXPECT_EQ(G.Pillola, 1);
  EXPECT_EQ(G.BonusFantasma, 200);
  EXPECT_EQ(Due(e, "TimerPillola"), 250);  // enabling a running timer keeps its beat
}

// Every eight units of weight bring the apple out; it counts from the grab, and a second one starts it over.
TEST(Apple, ComesOutAtEightUnitsOfWeightForNineSeconds) {
  const struct {
    int conta_mela, from;
    int after;
    bool shown;
  } cases[] = {
      {7, 32, 1, true},   // bar: 7 + 2 = 9
      {7, 23, 0, true},   // dot: exactly 8
      {7, 18, 0, true},   // star weighs 1
      {6, 23, 7, false},  // one short
      {7, 24, 7, false},  // a step without a grab adds nothing
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.conta_mela << " from " << k.from);
    TestDevice d;
    StartPlay(d, k.from);
    G.ContaMela = k.conta_mela;
    d.Key(kKeyLeft);
    EXPECT_EQ(G.ContaMela, k.after);
    EXPECT_EQ(d.Shown("Im_Mela"), k.shown);
    EXPECT_EQ(Form1.TimerMela->Enabled(), k.shown);
  }

  TestDevice d;
  StartPlay(d, 32);
  G.ContaMela = 7;
  d.Key(kKeyLeft);  // t = 0: out until 9,000
  d.Advance(5000);
  G.Omino[3][1]->SetVisible(false);
  G.OminoY = 3;
  G.OminoX = 8;
  G.Omino[3][8]->SetVisible(true);
  G.ContaMela = 7;
  d.Key(kKeyLeft);  // t = 5,000: bar on 37, the apple's time starts over
  EXPECT_EQ(ManCell(), 37);
  EXPECT_EQ(Due(d, "TimerMela"), 14000);
  d.Advance(8999);  // 13,999
  EXPECT_TRUE(d.Shown("Im_Mela"));
  d.Advance(1);
  EXPECT_FALSE(d.Shown("Im_Mela"));
  EXPECT_FALSE(Form1.TimerMela->Enabled());
}

// The last item ends play at once: no ghost, power or release beat, no collision check, then the level clear.
TEST(ManStep, LastItemStopsPlayAndClearsTheLevelAtTheNextGateTick) {
  const struct {
    int from;
    const char* last;
  } cases[] = {{23, "Im_Punti22"}, {32, "Im_Punti31"}, {18, "Im_Stella17"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.last);
    TestDevice d;
    StartPlay(d, k.from);
    KeepOnly(d, {k.last});
    for (Timer* t : {Form1.TimerPillola, Form1.TimerLibera, Form1.TimerLibera2}) t->SetEnabled(true);
    PlaceGhost(1, k.from - 1);  // without power a check would cost a life
    d.sound.Clear();

    d.Key(kKeyLeft);

    EXPECT_EQ(G.PuntiRimasti, 0);
    EXPECT_EQ(d.ShownItemWeight(), 0);
    // The star's own power start comes first, so its timer too ends up off.
    for (Timer* t : {Form1.TimerFantasmi, Form1.TimerPillola, Form1.TimerLibera, Form1.TimerLibera2}) {
      EXPECT_FALSE(t->Enabled()) << t->Name();
    }
    EXPECT_FALSE(LifeLost());
    EXPECT_TRUE(G.Fantasmi[1].Attivo);
    EXPECT_EQ(Cues(d), "Stop MPlayer_Beep, Play MPlayer_Point");
    EXPECT_TRUE(Form1.TimerOmino->Enabled());

    d.Advance(300);
    d.Key(kKeyRight);  // the gate is waiting: dropped
    EXPECT_EQ(ManCell(), k.from - 1);
    d.Advance(299);
    EXPECT_EQ(G.Livello, 1);
    d.Advance(1);  // 600: the gate's tick finds the board empty
    EXPECT_EQ(G.Livello, 2);
    EXPECT_FALSE(G.PuoMuovere);
    EXPECT_FALSE(Form1.TimerOmino->Enabled());
    EXPECT_EQ(Men(), "");
    d.Key(kKeyUp);
    EXPECT_EQ(Men(), "");
  }
}

struct ScoreCase {
  const char* why;
  int score, prossima, vite;
  int from, key;
  int score_after, prossima_after, vite_after;
  const char* read_out;
};

// The score rule and the extra life at each left step: wrap before the comparison, exactly the threshold counts.
TEST(ManStep, GrabScoreWrapsAndPaysExtraLivesAtTheThreshold) {
  constexpr int L = kKeyLeft;
  const ScoreCase cases[] = {
      {"999,995 + 5 wraps to 0", 999995, 5000, 3, 23, L, 0, 5000, 3, "A=000000"},
      {"no extra life after a wrap below the threshold", 999995, 1005000, 2, 23, L, 0, 1005000, 2, "A-000000"},
      {"exactly the threshold counts", 4995, 5000, 2, 23, L, 5000, 25000, 3, "A=005000"},
      {"one dot short", 4990, 5000, 2, 23, L, 4995, 5000, 2, "A-004995"},
      {"a star over the threshold", 4950, 5000, 1, 18, L, 5050, 25000, 2, "A-005050"},
      {"three lives stay three, the threshold still moves", 24990, 25000, 3, 32, L, 25000, 45000, 3, "A=025000"},
      {"checked after a left step without a grab", 5000, 5000, 2, 24, L, 5000, 25000, 3, "A=005000"},
      {"not after a left step against a wall", 5000, 5000, 2, 11, L, 5000, 5000, 2, "A-005000"},
      {"not after an up step", 5000, 5000, 2, 33, kKeyUp, 5000, 5000, 2, "A-005000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    TestDevice d;
    StartPlay(d, k.from);
    G.Score = k.score;
    G.ProssimaVita = k.prossima;
    G.Vite = k.vite;
    Mostra_ViteDiRiserva();
    Trasforma_Score(G.Score);

    d.Key(k.key);

    EXPECT_EQ(G.Score, k.score_after);
    EXPECT_EQ(G.ProssimaVita, k.prossima_after);
    EXPECT_EQ(G.Vite, k.vite_after);
    EXPECT_EQ(d.ReadOut(), k.read_out);
  }
}

// Play on 36 with the apple out, a score of 4,900 and two lives.
void AppleOut(TestDevice& d, int livello) {
  StartPlay(d, 36);
  G.Livello = livello;
  G.Score = 4900;
  G.Vite = 2;
  Mostra_ViteDiRiserva();
  Trasforma_Score(G.Score);
  d.E("Im_Mela").SetVisible(true);
  Form1.TimerMela->SetEnabled(true);
  Form1.TimerLibera->SetEnabled(true);
  d.Advance(100);
  d.sound.Clear();
}

// The apple's value follows the level being played, and its read-out shows only the leading digit and zeros.
TEST(Apple, GrabOn36ShowsTheLevelsValue) {
  const struct {
    int livello, value;
    const char* read_out;
  } cases[] = {
      {1, 200, "     200"},   {2, 200, "     200"},   {3, 400, "     400"},   {4, 400, "     400"},
      {5, 600, "     600"},   {6, 600, "     600"},   {7, 800, "     800"},   {8, 800, "     800"},
      {9, 1000, "    1000"},  {10, 2000, "    2000"}, {11, 2000, "    2000"}, {99, 2000, "    2000"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.livello);
    TestDevice d;
    AppleOut(d, k.livello);
    d.Key(kKeyLeft);
    EXPECT_EQ(G.ValoreMela, k.value);
    EXPECT_EQ(d.ReadOut(), k.read_out);
    EXPECT_EQ(G.Score, 4900 + k.value);
  }
}

// The apple's pause: 1,200 ms in which no key moves the man and the ghosts stand, then play resumes with the
// score and the extra life the apple earned.
TEST(Apple, GrabPausesPlayFor1200MsThenResumes) {
  TestDevice d;
  AppleOut(d, 1);  // t = 100

  d.Key(kKeyLeft);

  EXPECT_FALSE(d.Shown("Im_Mela"));
  EXPECT_FALSE(Form1.TimerMela->Enabled());
  EXPECT_EQ(Cues(d), "Stop MPlayer_Beep, Stop MPlayer_Point, Play MPlayer_Bonus");
  EXPECT_EQ(d.ReadOut(), "     200");
  EXPECT_EQ(play::ScreenName(), "Bonus");
  EXPECT_EQ(G.Score, 5100);  // added now, shown and paid for at the end of the pause
  EXPECT_EQ(G.Vite, 2);
  EXPECT_EQ(G.ProssimaVita, 5000);
  EXPECT_FALSE(G.PuoMuovere);
  EXPECT_FALSE(Form1.TimerOmino->Enabled());
  EXPECT_FALSE(Form1.TimerFantasmi->Enabled());
  EXPECT_TRUE(Form1.TimerLibera->Enabled());  // the cage release goes on
  EXPECT_EQ(Due(d, "Timer_MusicaSpeciale"), 100 + 1200);

  const struct {
    int at, key;
  } presses[] = {{400, kKeyDown}, {700, kKeyUp}, {1000, kKeyLeft}, {1299, kKeyDown}};
  for (const auto& press : presses) {
    d.Advance(press.at - d.clock.Now());
    d.Key(press.key);
    EXPECT_EQ(ManCell(), 36) << press.at;
  }
  EXPECT_EQ(d.ReadOut(), "     200");
  EXPECT_EQ(G.Score, 5100);

  d.Advance(1);  // 1,300
  EXPECT_EQ(d.ReadOut(), "A=005100");
  EXPECT_EQ(play::ScreenName(), "Gioco");
  EXPECT_EQ(G.Vite, 3);
  EXPECT_EQ(G.ProssimaVita, 25000);
  EXPECT_TRUE(G.PuoMuovere);
  EXPECT_TRUE(Form1.TimerFantasmi->Enabled());
  EXPECT_FALSE(Form1.Timer_MusicaSpeciale->Enabled());
  d.Key(kKeyDown);
  EXPECT_EQ(ManCell(), 46);
}

// Left on 36 with a ghost there: the check comes first. An eaten ghost does not cost the apple (both bonuses are
// paid, the read-out shows the apple's); a lost life does, or the apple's pause would wake play in mid-loss.
TEST(Apple, GrabOn36AfterACatchInTheSameStep) {
  for (bool power : {true, false}) {
    SCOPED_TRACE(power ? "with power" : "without power");
    TestDevice d;
    AppleOut(d, 10);
    G.Pillola = power ? 5 : 0;
    G.BonusFantasma = 200;
    PlaceGhost(1, 36);

    d.Key(kKeyLeft);

    EXPECT_EQ(LifeLost(), !power);
    if (power) {
      EXPECT_EQ(Cues(d), "Stop MPlayer_Beep, Stop MPlayer_Point, Play MPlayer_Bonus, "
                         "Stop MPlayer_Beep, Stop MPlayer_Point, Play MPlayer_Bonus");
      EXPECT_FALSE(d.Shown("Im_Mela"));
      EXPECT_EQ(d.ReadOut(), "    2000");
      EXPECT_EQ(G.Score, 4900 + 200 + 2000);
      d.Advance(1200);
      EXPECT_EQ(d.ReadOut(), "A=007100");
      EXPECT_TRUE(G.PuoMuovere);
    } else {
      EXPECT_TRUE(d.Shown("Im_Mela"));  // until the end of the life-lost pause
      EXPECT_EQ(d.ReadOut(), "A-004900");
      EXPECT_EQ(G.Score, 4900);
      EXPECT_FALSE(Form1.Timer_MusicaSpeciale->Enabled());
      d.Advance(1200);
      EXPECT_FALSE(G.PuoMuovere);
      EXPECT_FALSE(Form1.TimerFantasmi->Enabled());
    }
  }
}

// The arrow buttons are the device's own: they light on every press whatever the game does, and any release
// darkens them all.
TEST(ArrowButtons, LightOnEveryPressWhateverTheStateAndAnyReleaseDarkensAll) {
  const struct {
    int key;
    const char* lit;
  } keys[] = {{kKeyUp, "Puls_Up"}, {kKeyLeft, "Puls_Left"}, {kKeyDown, "Puls_Down"}, {kKeyRight, "Puls_Right"}};
  enum State { kIdle, kReady, kWaiting, kApplePause };
  for (State state : {kIdle, kReady, kWaiting, kApplePause}) {
    for (const auto& k : keys) {
      SCOPED_TRACE(testing::Message() << "state " << state << " key " << k.key);
      TestDevice d;
      if (state == kIdle) d.Create();
      if (state == kReady) StartPlay(d, 46);
      if (state == kWaiting) {
        StartPlay(d, 46);
        d.Key(kKeyRight);
      }
      if (state == kApplePause) {
        AppleOut(d, 1);
        d.Key(kKeyLeft);
      }
      const int cell = ManCell();

      FormKeyDown(k.key);
      EXPECT_EQ(Buttons(d), k.lit);
      if (state != kReady) {
        EXPECT_EQ(ManCell(), cell);
      }
      FormKeyDown(k.key);  // a repeat shows it again: nothing changes
      EXPECT_EQ(Buttons(d), k.lit);
      FormKeyDown(k.key == kKeyUp ? kKeyDown : kKeyUp);  // two held at once
      FormKeyUp(65);  // the release of any key, even one that is not an arrow
      EXPECT_EQ(Buttons(d), "");
    }
  }
}

// Only the four arrow codes do anything; neighbouring codes must not be taken for arrows.
TEST(ArrowButtons, OtherKeysDoNothing) {
  for (int key : {13, 32, 36, 41, 65, 37 + 256}) {
    SCOPED_TRACE(key);
    TestDevice d;
    StartPlay(d, 46);
    FormKeyDown(key);
    EXPECT_EQ(Buttons(d), "");
    EXPECT_EQ(ManCell(), 46);
    EXPECT_TRUE(G.PuoMuovere);
    EXPECT_FALSE(Form1.TimerOmino->Enabled());
  }
}

}  // namespace
}  // namespace chompo
