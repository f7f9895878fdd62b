// What the game tells as it goes, on virtual time: each cue as it is played, clip or none, and each screen as the
// read-out takes it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "onegame.h"
#include "play.h"
#include "randomplay.h"
#include "recordingnotices.h"

namespace chompo {
namespace {

using namespace play;

TEST(Notices, EachCueIsToldAsItPlaysWhetherOrNotItsClipCanSound) {
  using C = Cue;
  const std::vector<std::pair<std::int64_t, Cue>> expected = {
      {0, C::StartTune}, {8210, C::Step},  {8920, C::Step},  {9630, C::Step},  {10340, C::Step},
      {11000, C::Grab},  {11000, C::Bonus}, {11250, C::Step}, {11500, C::Step}, {11750, C::Step},
      {12000, C::Step},  {12250, C::Step}, {12500, C::Step}, {12600, C::LifeLost},
  };
  for (bool clips : {true, false}) {
    SCOPED_TRACE(clips ? "with the clips" : "without them");
    TestDevice::Options options;
    options.clips = clips;
    options.record = true;
    TestDevice d(options);
    d.Create();  // opening the channels sounds nothing
    PlayOneGame(d);
    EXPECT_EQ(d.told.Cues(), expected);
    int plays = 0;
    for (int i = 0; i < d.sound.EventCount(); ++i) plays += d.sound.Event(i).op == SoundOp::Play;
    EXPECT_EQ(plays, static_cast<int>(expected.size())) << "every cue is a Play of its channel";
  }
}

TEST(Notices, EachScreenIsToldAsTheReadOutTakesIt) {
  TestDevice d({.record = true});
  d.Create();
  Puls_TimeClick();
  PlayOneGame(d);
  using S = Schermata;
  const std::vector<Schermata> expected = {S::Accensione, S::Orologio, S::Inizio, S::Livello,
                                           S::Stato,      S::Gioco,    S::Bonus,  S::Gioco,   S::VitaPersa};
  EXPECT_EQ(d.told.Screens(), expected);
}

// Whatever a game does, the screen last told is the one the read-out stands for, after every tick and press.
struct LastScreen final : Notices {
  Schermata screen = Schermata::Accensione;
  int screens = 0;
  const char* fault = nullptr;
  void ScreenShown(Schermata s) override {
    screen = s;
    ++screens;
  }
  void CuePlayed(Cue) override {}
  void Check() {
    if (!fault && screen != G.Lettura) fault = "a screen the game did not tell";
  }
};

TEST(Notices, NoScreenOfRandomGamesGoesUntold) {
  long screens = 0;
  for (int seed = 1; seed <= 60; ++seed) {
    RandomPlayer player(static_cast<std::uint32_t>(seed) * 2246822519u);
    LastScreen last;
    TestDevice d({.seed = static_cast<std::uint32_t>(seed), .notices = &last});
    d.Create();
    d.clock.SetTickObserver([](void* c, const VirtualTimer&) { static_cast<LastScreen*>(c)->Check(); }, &last);
    for (int games = 0; games < 2 && !last.fault && d.clock.Now() < 3600 * 1000;) {
      const bool was_in_game = G.InGioco;
      d.Advance(player.NextPause());
      int key = 0;
      switch (player.Choose(&key)) {
        case RandomPlayer::Action::Key: d.Key(key); break;
        case RandomPlayer::Action::Ama: Puls_AmaClick(); break;
        case RandomPlayer::Action::Pro: Puls_ProClick(); break;
        case RandomPlayer::Action::Time: Puls_TimeClick(); break;
      }
      // Some games jump to a GOOD bonus or to the end at level 100.
      if (!was_in_game && G.InGioco && player.Random(2) == 0) G.Livello = player.Random(2) ? 4 : 99;
      last.Check();
      games += was_in_game && !G.InGioco;
    }
    ASSERT_EQ(last.fault, nullptr) << "seed " << seed << " at " << d.clock.Now() << " ms";
    screens += last.screens;
  }
  EXPECT_GT(screens, 60 * 20);  // the games really went through their screens
}

}  // namespace
}  // namespace chompo
