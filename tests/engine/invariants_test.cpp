// Thousands of whole games with random keys and clicks at random moments, checked after every event: the man,
// the items, the cage, the counters, and that nothing of play runs outside a game.
#include <gtest/gtest.h>

#include "play.h"
#include "randomplay.h"

namespace chompo {
namespace {

using namespace play;

struct Watch {
  TestDevice* d = nullptr;
  bool in_play = false;  // from the start of play of a life to its catch's end or the level-cleared tick
  const char* fault = nullptr;
  std::int64_t fault_at = 0;
  long events = 0;
  long levels_cleared = 0, goods = 0;
};

bool Lit(Element* e) { return e && e->Visible(); }

const char* FindFault(const Watch& w) {
  TestDevice& d = *w.d;
  if (G.PuntiRimasti != d.ShownItemWeight()) return "PuntiRimasti differs from the items shown";
  if (G.Score < 0 || G.Score > 999999) return "Score out of range";
  if (G.Vite < 0 || G.Vite > 3) return "Vite out of range";

  int men = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) men += Lit(G.Omino[r][c]);
  if (w.in_play && (men != 1 || !Lit(G.Omino[G.OminoY][G.OminoX]))) return "not exactly one man lit during play";
  if (!w.in_play && men != 0) return "a man lit outside play";

  const Timer* phases[] = {Form1.Timer_MusicaInizio, Form1.Timer_MostraLivello, Form1.Timer_MostraVite,
                           Form1.TimerProcGood};
  int phases_armed = 0;
  for (const Timer* t : phases) phases_armed += t->Enabled();
  if (phases_armed > 1) return "two phase timers armed";

  if (!G.InGioco) {
    // After game over nothing of play runs, the apple's time included.
    const Timer* play_timers[] = {Form1.TimerOmino,    Form1.Timer_MusicaInizio, Form1.Timer_MostraLivello,
                                  Form1.Timer_MostraVite, Form1.TimerProcGood,   Form1.TimerFantasmi,
                                  Form1.TimerPillola,  Form1.TimerLibera,       Form1.TimerLibera2,
                                  Form1.TimerMangiato, Form1.Timer_MusicaSpeciale, Form1.Timer_MusicaErrore,
                                  Form1.TimerMela};
    for (const Timer* t : play_timers) {
      if (t->Enabled()) return "a timer of play armed outside a game";
    }
    return nullptr;
  }
  if (Form1.TimerOrologio->Enabled()) return "clock running during a game";

  if (!w.in_play) return nullptr;
  int seen[4] = {};
  for (int k = 1; k <= 3; ++k) {
    const int g = G.Gabbia[k];
    if (Lit(G.GhHome[k]) != (g != 0)) return "cage segment and slot disagree";
    if (g < 0 || g > G.NumFantasmi) return "slot holds no ghost of the game";
    if (g == 0) continue;
    if (++seen[g] > 1) return "ghost in two slots";
    if (G.Fantasmi[g].Attivo) return "caged ghost active";
  }
  if (Form1.Timer_MusicaErrore->Enabled() || G.PuntiRimasti == 0) return nullptr;
  // Every ghost of the game is in exactly one place: a slot, walking, waiting on cell 33, or on its way back.
  for (int g = 1; g <= G.NumFantasmi; ++g) {
    const bool returning = Form1.TimerMangiato->Enabled() && G.UltimoFantasma == g;
    const bool waiting = G.FantasmaInAttesa == g;
    const int places = seen[g] + G.Fantasmi[g].Attivo + waiting + returning;
    if (places != 1) return "ghost not accounted for exactly once";
    if (waiting && !Form1.TimerLibera2->Enabled() && !Form1.Timer_MusicaSpeciale->Enabled())
      return "waiting ghost that will never walk";
    if (seen[g] == 0 && !G.Gh[G.Fantasmi[g].Y][G.Fantasmi[g].X]) return "ghost off the board";
  }
  return nullptr;
}

void Check(Watch& w) {
  ++w.events;
  if (w.fault) return;
  w.fault = FindFault(w);
  w.fault_at = w.d->clock.Now();
}

void AfterTick(void* context, const VirtualTimer& fired) {
  Watch& w = *static_cast<Watch*>(context);
  const Timer* t = &fired;
  if (t == Form1.Timer_MostraVite) w.in_play = true;
  if (t == Form1.Timer_MusicaErrore) w.in_play = false;
  if (t == Form1.TimerOmino && G.PuntiRimasti == 0) {
    w.in_play = false;
    ++w.levels_cleared;
    w.goods += Form1.TimerProcGood->Enabled();
  }
  Check(w);
}

TEST(Invariants, HoldAfterEveryEventOfThousandsOfRandomGames) {
  constexpr int kDevices = 1000;
  constexpr int kGamesPerDevice = 4;  // later games of a run start from what the earlier ones left
  long events = 0, games = 0, levels_cleared = 0, goods = 0, ends_at_100 = 0;
  for (int seed = 1; seed <= kDevices; ++seed) {
    RandomPlayer player(static_cast<std::uint32_t>(seed) * 2654435761u);
    TestDevice d(TestDevice::Options{
        .seed = static_cast<std::uint32_t>(seed),
        .start = {player.Random(24), player.Random(60), player.Random(60), player.Random(1000)}});
    if (seed % 7 == 0) d.sound.RemoveClip(kErroreClip);
    d.Create();
    Watch w;
    w.d = &d;
    d.clock.SetTickObserver(AfterTick, &w);
    Check(w);
    int played = 0;
    while (played < kGamesPerDevice && !w.fault) {
      const bool was_in_game = G.InGioco;
      d.Advance(player.NextPause());
      int key = 0;
      switch (player.Choose(&key)) {
        case RandomPlayer::Action::Key:
          FormKeyDown(key);
          Check(w);
          FormKeyUp(key);
          break;
        case RandomPlayer::Action::Ama: Puls_AmaClick(); break;
        case RandomPlayer::Action::Pro: Puls_ProClick(); break;
        case RandomPlayer::Action::Time: Puls_TimeClick(); break;
      }
      // Some games jump ahead so that the end at level 100 and late GOOD bonuses are reached too.
      if (!was_in_game && G.InGioco && player.Random(3) == 0) {
        static constexpr int kJumps[] = {4, 5, 10, 95, 99, 99};
        G.Livello = kJumps[player.Random(6)];
      }
      if (was_in_game && !G.InGioco) ++played;
      Check(w);
      if (d.clock.Now() > 4LL * 3600 * 1000) {
        w.fault = "a game that never ends";
      }
      if (!G.InGioco && G.Livello == 100 && was_in_game) ++ends_at_100;
    }
    ASSERT_EQ(w.fault, nullptr) << w.fault << " (seed " << seed << ", at " << w.fault_at << " ms)";
    events += w.events;
    levels_cleared += w.levels_cleared;
    goods += w.goods;
    games += played;
  }
  // The run must really have gone through the game, not idled.
  EXPECT_EQ(games, kDevices * kGamesPerDevice);
  EXPECT_GT(ends_at_100, 0);
  EXPECT_GT(goods, 0);
  EXPECT_GT(levels_cleared, games / 4);
  RecordProperty("events", static_cast<int>(events));
  std::printf("%ld games, %ld events checked, %ld levels cleared, %ld GOOD bonuses, %ld ended at level 100\n", games,
              events, levels_cleared, goods, ends_at_100);
}

}  // namespace
}  // namespace chompo
