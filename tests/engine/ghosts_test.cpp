// The ghost step: the bias rules checked over many seeded draws, the step cue, and the shared segment of a cell.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

struct BiasCase {
  const char* why;
  int ghost;
  int man;
  bool power;
  std::map<int, double> expected;  // cell reached -> share of the draws; any other cell must never be reached
};

// Ghost 1 alone, one tick per draw; the time of day moves on a millisecond per draw, so every tick reseeds
// differently.
std::map<int, int> Draw(TestDevice& d, int ghost, int man, bool power, int draws) {
  std::map<int, int> reached;
  for (int i = 0; i < draws; ++i) {
    d.host.SetStart({10, 0, i / 1000 % 60, i % 1000});
    for (int k = 1; k <= 2; ++k) G.Fantasmi[k].Attivo = false;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kColumns; ++c)
        if (G.Gh[r][c]) G.Gh[r][c]->SetVisible(false);
    G.Fantasmi[1] = {ghost % 10, ghost / 10, true};
    Mostra_Fantasma(1);
    G.OminoX = man % 10;
    G.OminoY = man / 10;
    G.Pillola = power ? 1 : 0;
    TimerFantasmiTimer();
    const int cell = G.Fantasmi[1].Y * 10 + G.Fantasmi[1].X;
    ++reached[cell];
    EXPECT_TRUE(G.Gh[cell / 10][cell % 10]->Visible());
    EXPECT_FALSE(G.Gh[ghost / 10][ghost % 10]->Visible());
  }
  return reached;
}

TEST(GhostStep, BiasTowardTheManAndAwayWithPowerHoldsOverManyDraws) {
  const BiasCase cases[] = {
      {"man to the right, passage open", 22, 25, false, {{23, 1.0}}},
      {"man to the left, passage open", 45, 42, false, {{44, 1.0}}},
      {"through the joined edge to the right, onto the man", 28, 21, false, {{21, 1.0}}},
      {"through the joined edge to the left", 21, 28, false, {{28, 1.0}}},
      {"row 1 is broken, the bias does not look", 11, 18, false, {{12, 1.0}}},
      {"no right passage out of 12: no bias", 12, 18, false, {{11, 0.5}, {22, 0.5}}},
      {"cell 33 has only up and down", 33, 36, false, {{23, 0.5}, {43, 0.5}}},
      {"41 has no right passage and the man is not in column 8", 41, 45, false,
       {{31, 1 / 3.0}, {51, 1 / 3.0}, {48, 1 / 3.0}}},
      {"off the man's row every passage is alike", 46, 58, false,
       {{36, 0.25}, {56, 0.25}, {45, 0.25}, {47, 0.25}}},
      {"power: never the step toward the man", 43, 46, true, {{33, 1 / 3.0}, {53, 1 / 3.0}, {42, 1 / 3.0}}},
      {"power: never the edge step toward the man", 28, 21, true, {{18, 0.5}, {38, 0.5}}},
      {"power, man to the left: only away", 45, 42, true, {{46, 1.0}}},
      {"power off the man's row changes nothing", 46, 58, true, {{36, 0.25}, {56, 0.25}, {45, 0.25}, {47, 0.25}}},
  };
  constexpr int kDraws = 4000;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    TestDevice d;
    d.Create();
    G.InGioco = true;
    G.NumFantasmi = 2;
    const std::map<int, int> reached = Draw(d, k.ghost, k.man, k.power, kDraws);
    for (const auto& [cell, count] : reached) {
      const auto it = k.expected.find(cell);
      ASSERT_NE(it, k.expected.end()) << "reached " << cell;
      // Four standard deviations of the worst case (p = 0.5, 4000 draws) are about 0.032.
      EXPECT_NEAR(static_cast<double>(count) / kDraws, it->second, 0.035) << cell;
    }
    EXPECT_EQ(reached.size(), k.expected.size());
  }
}

// With every ghost caged nothing moves, yet the beat sounds (without power) and the check still runs.
TEST(GhostStep, WithNoGhostOutTheCueSoundsAndTheCheckRuns) {
  for (bool power : {false, true}) {
    SCOPED_TRACE(power);
    TestDevice d;
    d.Create();
    StartGame(d, 3);
    Form1.TimerLibera->SetEnabled(false);
    G.Pillola = power ? 1 : 0;
    d.sound.Clear();
    d.Advance(3 * 710);
    int beeps = 0;
    for (int i = 0; i < d.sound.EventCount(); ++i) {
      const SoundEvent& e = d.sound.Event(i);
      if (e.op == SoundOp::Play && std::string(e.channel) == "MPlayer_Beep") ++beeps;
    }
    EXPECT_EQ(beeps, power ? 0 : 3);
    EXPECT_EQ(Cage(), "123");
    // The check at the end of the tick: a lit segment of cell 33 under the man is a catch.
    PlaceMan(33);
    G.Gh[3][3]->SetVisible(true);
    G.Pillola = 0;
    d.Advance(710);
    EXPECT_TRUE(Form1.Timer_MusicaErrore->Enabled());
  }
}

// One segment serves a cell: a ghost leaving it darkens it although another ghost still stands there.
TEST(GhostStep, LeavingASharedCellDarkensItUntilTheOtherGhostMoves) {
  TestDevice d;
  d.Create();
  StartGame(d, 2);
  Form1.TimerLibera->SetEnabled(false);
  PlaceGhost(2, 33, false);
  G.FantasmaInAttesa = 2;
  PlaceGhost(1, 33);
  d.Advance(710);
  EXPECT_FALSE(d.Shown("Im_Gh33"));
  EXPECT_EQ(G.Fantasmi[2].Y * 10 + G.Fantasmi[2].X, 33);
  // Ghost 2 walks from now on; its next step lights the cell it reaches.
  TimerLibera2Timer();
  d.Advance(710);
  EXPECT_TRUE(G.Gh[G.Fantasmi[2].Y][G.Fantasmi[2].X]->Visible());
}

}  // namespace
}  // namespace chompo
