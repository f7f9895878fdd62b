// Suspend and resume: a game suspended at moments that matter and resumed on a fresh device goes on exactly
// as the unbroken game does, by the golden trace; a text that is not a suspended game of this version is
// refused with its reason and leaves the device as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "randomplay.h"
#include "session.h"

namespace chompo {
namespace {

using namespace play;

// One game of the random player, from its first click to game over, pausing between actions. The game starts
// at level 5 so that clearing one board brings the GOOD bonus.
std::string PlayRandom(Session& s, std::uint32_t seed) {
  // Both the unbroken and the suspended run build this player from the same seed, so their traces
  // can be compared line by line.
  RandomPlayer player(seed);
  bool started = false;
  // The flag tells a game not yet begun from one that is over, since InGioco is false in both. An
  // hour of virtual time bounds a run that never reaches game over.
  while (s.Now() < 3600 * 1000 && !(started && !G.InGioco)) {
    s.Advance(player.NextPause());
    // The suspension falls after the timers have run and before the next key. No virtual time
    // passes in it, so the notes that follow keep the stamps of the unbroken run.
    s.Pause();
    int key = 0;
    switch (player.Choose(&key)) {
      case RandomPlayer::Action::Key:
        FormKeyDown(key);
        FormKeyUp(key);
        break;
      case RandomPlayer::Action::Ama:
        Puls_AmaClick();
        break;
      case RandomPlayer::Action::Pro:
        Puls_ProClick();
        break;
      case RandomPlayer::Action::Time:
        Puls_TimeClick();
        break;
    }
    // Done once, on the action that starts the game and before its note, so every run changes
    // level at the same point of its trace and that note already shows L5.
    if (!started && G.InGioco) {
      started = true;
      G.Livello = 5;
    }
    s.Note();
  }
  return s.Trace();
}

bool Running(const Timer* t) {
  return t->Enabled();
}
bool AGhostOnTheMove() {
  for (int n = 1; n <= G.NumFantasmi; ++n)
    if (G.Fantasmi[n].Attivo) return true;
  return false;
}

struct Moment {
  const char* name;
  bool (*when)();
};
const Moment kMoments[] = {
    {"start screen, the man never placed",
     [] {
       return G.InGioco && Form1.Timer_MusicaInizio->Interval() == kAttesaInizioPartita && G.OminoX == 0;
     }},
    {"level intro", [] { return Running(Form1.Timer_MostraLivello); }},
    {"status screen", [] { return Running(Form1.Timer_MostraVite); }},
    {"play, a ghost mid-step",
     [] {
       const int left = Form1.TimerFantasmi->Remaining();
       return AGhostOnTheMove() && G.Pillola == 0 && left > 100 && left < 600;
     }},
    {"a released ghost waiting on 33", [] { return Running(Form1.TimerLibera2); }},
    {"the apple out", [] { return Running(Form1.TimerMela); }},
    {"power", [] { return G.Pillola >= 2 && G.Pillola < kBattitiPillola && AGhostOnTheMove(); }},
    {"bonus pause", [] { return Running(Form1.Timer_MusicaSpeciale); }},
    {"an eaten ghost on its way back", [] { return Running(Form1.TimerMangiato); }},
    {"life-lost pause", [] { return Running(Form1.Timer_MusicaErrore); }},
    {"a later life, the tune channel holding the error clip",
     [] { return G.Vite < kViteIniziali && G.PuoMuovere; }},
    {"board cleared", [] { return G.InGioco && G.PuntiRimasti == 0; }},
    {"GOOD bonus", [] { return Running(Form1.TimerProcGood); }},
};

TEST(SuspendResume, RandomGamesGoOnAsTheUnbrokenOnesFromEachMoment) {
  for (std::uint32_t seed : {1u, 3u, 4u}) {  // games that reach every moment
    const TestDevice::Options device{.seed = seed, .start = {9, 41, 30, 250}};
    Session unbroken(device);
    unbroken.screen_note = true;
    const std::string expected = PlayRandom(unbroken, seed);
    for (const Moment& m : kMoments) {
      SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed));
      Session s(device);
      s.screen_note = true;  // what the read-out stands for survives the suspension too
      s.suspend_when = m.when;
      const std::string trace = PlayRandom(s, seed);
      ASSERT_GE(s.suspended_at, 0) << "the game never got there";
      EXPECT_EQ(FirstDifference(expected, trace), "") << "suspended at " << s.suspended_at;
    }
  }
}

TEST(SuspendResume, TheGoldenWalkSuspendedMidGameMatchesItsBaseline) {
  std::ifstream in(GoldenPath("walk.trace"));
  ASSERT_TRUE(in);
  std::stringstream stored;
  stored << in.rdbuf();
  for (const Moment& m : kMoments) {
    // The two moments are picked by name, so these strings and those in kMoments have to stay
    // equal.
    if (std::strcmp(m.name, "play, a ghost mid-step") != 0 && std::strcmp(m.name, "life-lost pause") != 0)
      continue;
    SCOPED_TRACE(m.name);
    Session s(WalkDevice());
    s.suspend_when = m.when;
    const std::string trace = PlayWalk(s);
    ASSERT_GE(s.suspended_at, 0);
    EXPECT_EQ(FirstDifference(stored.str(), trace), "") << "suspended at " << s.suspended_at;
  }
}

// Random games in a row on one device, both modes, each game's state left by the one before as the rules
// leave it; every other game starts at level 5, so that cleared boards bring GOOD. The running game is
// written at every tick and after every action; the texts come back once each, in the order first written.
struct RandomSession {
  std::vector<std::string> texts;
  int games = 0;
  std::set<Schermata> phases;
};
RandomSession WrittenAtEveryMoment(std::uint32_t seed, std::int64_t minutes) {
  RandomSession out;
  std::set<std::string> seen;
  const auto keep = [&] {
    if (!G.InGioco) return;
    out.phases.insert(G.Lettura);
    char text[kMaxSuspendedGame];
    std::string written(text, SuspendGame(text, sizeof text));
    if (seen.insert(written).second) out.texts.push_back(std::move(written));
  };
  TestDevice d({.seed = seed, .start = {23, 59, 0, 0}});
  d.Create();
  std::function<void()> on_tick = keep;
  d.clock.SetTickObserver(
      [](void* tick, const VirtualTimer&) { (*static_cast<std::function<void()>*>(tick))(); }, &on_tick);
  RandomPlayer player(seed);
  while (d.clock.Now() < minutes * 60 * 1000) {
    d.Advance(player.NextPause());
    const bool running = G.InGioco;
    int key = 0;
    switch (player.Choose(&key)) {
      case RandomPlayer::Action::Key: d.Key(key); break;
      case RandomPlayer::Action::Ama: Puls_AmaClick(); break;
      case RandomPlayer::Action::Pro: Puls_ProClick(); break;
      case RandomPlayer::Action::Time: Puls_TimeClick(); break;
    }
    if (!running && G.InGioco && ++out.games % 2 == 0) G.Livello = 5;
    keep();
  }
  return out;
}

// Every text a game wrote resumes: the check on reading refuses no game the rules reach.
TEST(SuspendResume, EveryMomentOfManyRandomGamesResumes) {
  int games = 0;
  std::size_t texts = 0;
  std::set<Schermata> phases;
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    const RandomSession session = WrittenAtEveryMoment(seed, 30);
    games += session.games;
    texts += session.texts.size();
    phases.insert(session.phases.begin(), session.phases.end());
    int refused = 0;
    for (const std::string& text : session.texts) {
      TestDevice d;
      d.Create();
      const char* why = "";
      if (!ResumeGame(text.data(), text.size(), &why) && ++refused <= 3)
        ADD_FAILURE() << "seed " << seed << ": " << why << "\n" << text;
    }
    EXPECT_EQ(refused, 0) << "seed " << seed << ", of " << session.texts.size();
  }
  EXPECT_GT(games, 100);
  EXPECT_GT(texts, 10000u) << "moments written";
  EXPECT_EQ(phases.size(), 8u) << "every phase of a running game written";
}

// The texts the previous writer gave at a few moments of one random game, kept under suspended/: this
// writer must give the same bytes, and this reader must take them back.
const char* const kStoredMoments[][2] = {
    {"start screen, the man never placed", "startscreen.txt"},
    {"power", "power.txt"},
    {"life-lost pause", "lifelost.txt"},
    {"a released ghost waiting on 33", "released.txt"},
    {"GOOD bonus", "good.txt"},
};

std::string StoredPath(const char* name) {
  std::string path = __FILE__;
  return path.substr(0, path.find_last_of('/') + 1) + "suspended/" + name;
}

// What the writer gives the first time the moment comes in the random game of seed 1; the game is not broken.
std::string SuspendedAt(const char* moment) {
  const Moment* m = nullptr;
  for (const Moment& each : kMoments)
    if (std::strcmp(each.name, moment) == 0) m = &each;
  Session s({.seed = 1, .start = {9, 41, 30, 250}});
  std::string text;
  s.suspend_when = [&] {
    if (text.empty() && m->when()) {
      char out[kMaxSuspendedGame];
      text.assign(out, SuspendGame(out, sizeof out));
    }
    return false;
  };
  PlayRandom(s, 1);
  return text;
}

TEST(SuspendResume, TheTextIsTheOneThePreviousWriterGaveAndItResumes) {
  for (const auto& [moment, file] : kStoredMoments) {
    SCOPED_TRACE(moment);
    std::ifstream in(StoredPath(file), std::ios::binary);
    ASSERT_TRUE(in) << StoredPath(file);
    std::stringstream stored;
    stored << in.rdbuf();
    EXPECT_EQ(SuspendedAt(moment), stored.str());

    TestDevice d;
    d.Create();
    const char* why = "";
    ASSERT_TRUE(ResumeGame(stored.str().data(), stored.str().size(), &why)) << why;
    char again[kMaxSuspendedGame];
    EXPECT_EQ(std::string(again, SuspendGame(again, sizeof again)), stored.str());
  }
}

// A real suspended game to damage: a professional game 3 s into play (the first ghost out walking, the other
// two in the cage), or an amateur one (the first ghost out waiting at the door, the other in the cage).
std::string Suspended(int ghosts = kFantasmiProfessionista) {
  TestDevice d;
  d.Create();
  StartGame(d, ghosts);
  d.Advance(3000);
  char text[kMaxSuspendedGame];
  return std::string(text, SuspendGame(text, sizeof text));
}

// The line of that field replaced (by nothing: removed), or a line added before the check line.
std::string WithLine(std::string text, const std::string& field, const std::string& line) {
  // The leading newline and trailing space match a whole field name at the start of a line, so the
  // text's first line is never matched.
  const std::size_t at = text.find("\n" + field + " ");
  if (at == std::string::npos) return text.insert(text.rfind("check "), line + "\n");
  // The search starts past the newline that opens the match. The end - at characters from at + 1
  // are the line with its own newline: for "\nVite 2\n" at 0, end is 7 and the 7 characters "Vite
  // 2\n" go.
  const std::size_t end = text.find('\n', at + 1);
  return text.replace(at + 1, end - at, line.empty() ? "" : line + "\n");
}

// The check line made to match again, so that the checks behind it are reached.
std::string Signed(std::string text) {
  text.resize(text.rfind("check "));
  char line[32];
  std::snprintf(line, sizeof line, "check %08x\n",
                static_cast<unsigned>(SuspendChecksum(text.data(), text.size())));
  return text + line;
}

// What the device shows and runs, and the game's counters.
std::string Snapshot(TestDevice& d) {
  std::string s = "[" + d.ReadOut() + "] " + d.Lit() + " | " + Armed(d) + " |";
  for (int i = 0; i < kNumeroTimer; ++i) s += " " + std::to_string(DeviceTimer(i)->Remaining());
  for (int v : {int(G.InGioco), G.NumFantasmi, G.Score, G.Vite, G.Livello, G.OminoX, G.OminoY, G.PuntiRimasti,
                G.Pillola, G.Gabbia[1], G.Gabbia[2], G.Gabbia[3]})
    s += " " + std::to_string(v);
  return s;
}

TEST(SuspendResume, ADamagedTextOrOneOfAnotherVersionIsRefusedAndChangesNothing) {
  const std::string good = Suspended();
  ASSERT_NE(good.find("\nPillola 0\n"), std::string::npos) << good;
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a suspended game"},
      {"something else", "[General]\nHiScoreA=5000\n", "not a suspended game"},
      {"another version", Signed(WithLine(good, "version", "version 2")),
       "another version of the program (version 2;"},
      {"no version", WithLine(good, "version", "edition 1"), "no version line"},
      {"too large", good + std::string(kMaxSuspendedGame, ' '), "too large"},
      {"cut short", good.substr(0, good.size() - 5), "does not end with its check line"},
      {"a value changed", WithLine(good, "Score", "Score 900"), "check sum does not match"},
      {"a field missing", Signed(WithLine(good, "Livello", "")), "Livello is missing"},
      {"a field twice", Signed(WithLine(good, "Lit", "Score 5")), "a second \"Score\""},
      {"an unknown field", Signed(WithLine(good, "Lit", "Bonus 1")), "an unknown field \"Bonus\""},
      {"out of range", Signed(WithLine(good, "Pillola", "Pillola 33")), "out of range for \"Pillola\""},
      {"not a number", Signed(WithLine(good, "Vite", "Vite 2x")), "out of range for \"Vite\""},
      {"a read-out of no running game", Signed(WithLine(good, "Lettura", "Lettura 10")),
       "out of range for \"Lettura\""},
      {"too many values", Signed(WithLine(good, "Vite", "Vite 2 3")), "wrong number of values"},
      {"no game", Signed(WithLine(good, "InGioco", "InGioco 0")), "no game was running"},
      {"the man off the board", Signed(WithLine(good, "OminoX", "OminoX 0")), "the man is not on a cell"},
      {"a second man", Signed(WithLine(good, "OminoX", "OminoX 7")), "a man is shown away"},
      {"items and weight apart", Signed(WithLine(good, "PuntiRimasti", "PuntiRimasti 19")),
       "the items shown weigh 20"},
      {"a ghost in two slots", Signed(WithLine(good, "Gabbia", "Gabbia 3 3 0")), "cage slot 2 holds ghost 3"},
      {"a ghost nowhere", Signed(WithLine(good, "Fantasmi2", "Fantasmi2 4 1 1")), "ghost 2 is not on a cell"},
      {"an element of no game", Signed(WithLine(good, "Lit", "Lit Im_Omino58 Im_NumA")),
       "unknown element \"Im_NumA\""},
      {"a glyph of no read-out", Signed(WithLine(good, "NumPos1", "NumPos1 Im_Mela")), "unknown glyph"},
      {"more time than the interval", Signed(WithLine(good, "TimerFantasmi", "TimerFantasmi 1 710 711")),
       "out of range for \"TimerFantasmi\""},
      {"an unknown clip", Signed(WithLine(good, "MPlayer_Musiche", "MPlayer_Musiche /etc/passwd")),
       "unknown clip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestDevice d;
    d.Create();
    Puls_TimeClick();  // the clock runs: it must go on running
    d.Advance(1500);
    const std::string before = Snapshot(d);
    const char* why = "";
    EXPECT_FALSE(ResumeGame(c.text.data(), c.text.size(), &why));
    EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
    EXPECT_EQ(Snapshot(d), before);
  }
}

// The line of that field with one more name on it.
std::string WithName(const std::string& text, const std::string& field, const std::string& name) {
  const std::size_t at = text.find("\n" + field + " ") + 1;
  const std::size_t end = text.find('\n', at);
  return WithLine(text, field, text.substr(at, end - at) + " " + name);
}

// Texts that pass every check of their own fields but put together a game the rules cannot reach: each made
// from a real one by one line, and refused with its reason.
TEST(SuspendResume, AGameTheRulesCannotReachIsRefused) {
  const std::string pro = Suspended();
  const std::string ama = Suspended(kFantasmiAmatore);
  const auto stored = [](const char* name) {
    std::ifstream in(StoredPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string lost = stored("lifelost.txt"), good = stored("good.txt");
  ASSERT_NE(lost.find("\nLettura 6\n"), std::string::npos) << lost;
  ASSERT_NE(good.find("\nLettura 7\n"), std::string::npos) << good;  // the board cleared, GOOD to come
  for (const char* line : {"\nLettura 4\n", "\nPuoMuovere 1\n", "\nFantasmi1 ", "\nTimerOmino 0 ",
                           "\nTimerMangiato 0 ", "\nPillola 0\n", "\nRigenera 1\n"})
    ASSERT_NE(pro.find(line), std::string::npos) << line << pro;
  ASSERT_NE(pro.find(" Im_GhHome1 Im_GhHome3"), std::string::npos) << pro;  // the cage: 2 0 3
  ASSERT_NE(ama.find("\nFantasmaInAttesa 1\nLettura 4\n"), std::string::npos) << ama;
  ASSERT_NE(ama.find("\nGabbia 0 0 2\n"), std::string::npos) << ama;
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"the start tune during play", WithLine(pro, "Timer_MusicaInizio", "Timer_MusicaInizio 1 1500 700"),
       "Timer_MusicaInizio runs during play"},
      {"the GOOD sequence during play", WithLine(pro, "TimerProcGood", "TimerProcGood 1 600 300"),
       "TimerProcGood runs during play"},
      {"the clock during play", WithLine(pro, "TimerOrologio", "TimerOrologio 1 1000 500"),
       "TimerOrologio runs during play"},
      {"the long wait before a first level, in play",
       WithLine(pro, "Timer_MusicaInizio", "Timer_MusicaInizio 0 3500 0"),
       "Timer_MusicaInizio has an interval of 3500 ms, not 1500"},
      {"play with the ghosts standing still", WithLine(pro, "TimerFantasmi", "TimerFantasmi 0 710 0"),
       "the ghosts' beat stopped"},
      {"the step gate shut with no timer to open it", WithLine(pro, "PuoMuovere", "PuoMuovere 0"),
       "PuoMuovere disagrees with TimerOmino"},
      {"power that never ends", WithLine(pro, "Pillola", "Pillola 1"), "Pillola 1 with its timer stopped"},
      {"a bonus one power cannot pay", WithLine(pro, "BonusFantasma", "BonusFantasma 51200"),
       "BonusFantasma 51200 is no bonus"},
      {"a board not laid again after a level", WithLine(pro, "Rigenera", "Rigenera 0"),
       "Rigenera 0 during play"},
      {"the third ghost named in an amateur game", WithLine(ama, "UltimoFantasma", "UltimoFantasma 3"),
       "UltimoFantasma 3 with ghost 1 out"},
      {"a ghost in the cage and at its door", WithLine(ama, "Gabbia", "Gabbia 1 0 2"),
       "ghost 1 is both in the cage and on the board"},
      {"a walking ghost on its way back to the cage",
       WithLine(pro, "TimerMangiato", "TimerMangiato 1 1200 600"),
       "ghost 1 cannot be on its way back"},
      {"a ghost shown where none stands", WithName(pro, "Lit", "Im_Gh11"),
       "a ghost is shown on cell 11 where none stands"},
      {"an empty cage slot lit", WithName(pro, "Lit", "Im_GhHome2"), "cage slot 2 is shown lit"},
      {"an apple that never goes", WithName(pro, "Lit", "Im_Mela"), "the apple is shown with no time to go"},
      {"a lost life with the next intro's tune already running",
       WithLine(lost, "Timer_MusicaInizio", "Timer_MusicaInizio 1 1500 1000"),
       "a lost life with both of its timers running"},
      {"a cleared board with nothing to end it", WithLine(good, "TimerProcGood", "TimerProcGood 0 600 0"),
       "a cleared board with none of its timers running"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.text != pro && c.text != ama && c.text != lost && c.text != good);
    const std::string text = Signed(c.text);
    TestDevice d;
    d.Create();
    const std::string before = Snapshot(d);
    const char* why = "";
    EXPECT_FALSE(ResumeGame(text.data(), text.size(), &why));
    EXPECT_NE(std::strstr(why, c.reason), nullptr) << why;
    EXPECT_EQ(Snapshot(d), before);
  }
}

// Every field the writer gives, the reader needs, once: each line left out or given twice is refused by name.
TEST(SuspendResume, EveryFieldLineIsNeededExactlyOnce) {
  const std::string good = Suspended();
  const std::size_t body = good.find('\n', good.find("\nversion ") + 1) + 1;
  const std::size_t check = good.rfind("check ");
  int fields = 0;
  for (std::size_t at = body; at < check; at = good.find('\n', at) + 1, ++fields) {
    const std::string line = good.substr(at, good.find('\n', at) - at);
    const std::string name = line.substr(0, line.find(' '));
    SCOPED_TRACE(line);
    const std::string missing = Signed(good.substr(0, at) + good.substr(at + line.size() + 1));
    const std::string twice = Signed(good.substr(0, at) + line + "\n" + good.substr(at));
    for (const auto& [text, reason] : {std::pair{missing, "damaged: " + name + " is missing"},
                                       std::pair{twice, "a second \"" + name + "\""}}) {
      TestDevice d;
      d.Create();
      const char* why = "";
      EXPECT_FALSE(ResumeGame(text.data(), text.size(), &why));
      EXPECT_NE(std::strstr(why, reason.c_str()), nullptr) << why;
    }
  }
  // The flags, the numbers, the read-out's phase, the ghosts, the cage, the timers, the read-out's positions,
  // the lit elements and the music: none was passed over.
  EXPECT_EQ(fields, 4 + 16 + 1 + kFantasmiProfessionista + 1 + kNumeroTimer + kCifreLettura + 1 + 1);
}

TEST(SuspendResume, OnlyARunningGameIsSuspendedAndOnlyOntoAnIdleDevice) {
  const std::string good = Suspended();
  TestDevice d;
  d.Create();
  char text[kMaxSuspendedGame];
  EXPECT_EQ(SuspendGame(text, sizeof text), 0u);  // no game
  StartGame(d, 2);
  EXPECT_EQ(SuspendGame(text, 100), 0u);  // does not fit
  const std::string before = Snapshot(d);
  const char* why = "";
  EXPECT_FALSE(ResumeGame(good.data(), good.size(), &why));
  EXPECT_STREQ(why, "a game is running");
  EXPECT_EQ(Snapshot(d), before);
}

}  // namespace
}  // namespace chompo
