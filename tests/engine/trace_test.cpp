// A golden trace: one whole amateur game and one professional game on a fixed seed, the man walking a fixed round,
// written as text (every change of the read-out and the figures, every sound operation but the beat's beeps) and
// compared with the stored baseline. Set CHOMPO_REGENERATE_TRACES=1 to rewrite the baseline after a deliberate
// change of behaviour, then read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "play.h"

namespace chompo {
namespace {

using namespace play;

struct Recorder {
  TestDevice* d = nullptr;
  std::string text;
  std::string last;

  void Note() {
    static const char* const kOps[] = {"SetFileName", "Open", "Play", "Stop"};
    const long t = static_cast<long>(d->clock.Now());
    for (int i = 0; i < d->sound.EventCount(); ++i) {
      const SoundEvent& e = d->sound.Event(i);
      if (e.op == SoundOp::Play && std::string(e.channel) == "MPlayer_Beep") continue;
      text += std::to_string(t) + " " + kOps[static_cast<int>(e.op)] + " " + e.channel + (e.ok ? "" : " failed") + "\n";
    }
    d->sound.Clear();
    const std::string now = "[" + d->ReadOut() + "] " + Figures() + " L" + std::to_string(G.Livello) + " V" +
                            std::to_string(G.Vite) + " S" + std::to_string(G.Score);
    if (now != last) text += std::to_string(t) + " " + now + "\n";
    last = now;
  }
};

void AfterTick(void* context, const VirtualTimer&) { static_cast<Recorder*>(context)->Note(); }

std::string PlayScript() {
  static constexpr int kRound[] = {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyUp,
                                   kKeyLeft, kKeyLeft, kKeyLeft, kKeyUp,   kKeyLeft, kKeyLeft, kKeyUp,   kKeyLeft,
                                   kKeyLeft, kKeyLeft, kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyDown, kKeyRight};
  TestDevice d(TestDevice::Options{.seed = 3, .start = {21, 15, 0, 0}});
  d.Create();
  Recorder r;
  r.d = &d;
  d.clock.SetTickObserver(AfterTick, &r);
  int step = 0;
  for (void (*start)() : {Puls_AmaClick, Puls_ProClick}) {
    start();
    r.Note();
    while (G.InGioco && d.clock.Now() < 3600 * 1000) {
      d.Advance(650);
      FormKeyDown(kRound[step++ % std::size(kRound)]);
      r.Note();
    }
    Puls_TimeClick();
    r.Note();
    d.Advance(3000);
  }
  return r.text;
}

TEST(GoldenTrace, ScriptedGamesMatchTheBaseline) {
  // The baseline lives beside this file, in golden/.
  std::string path = __FILE__;
  path = path.substr(0, path.find_last_of('/') + 1) + "golden/walk.trace";
  const std::string trace = PlayScript();
  if (std::getenv("CHOMPO_REGENERATE_TRACES")) {
    std::ofstream(path) << trace;
    GTEST_SKIP() << "baseline rewritten: " << path;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "no baseline at " << path;
  std::stringstream stored;
  stored << in.rdbuf();
  if (stored.str() == trace) return;
  std::istringstream a(stored.str()), b(trace);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) break;
    if (!more_a || !more_b || la != lb) {
      FAIL() << "line " << line << "\n  baseline: " << (more_a ? la : "(end)") << "\n  now:      " << (more_b ? lb : "(end)");
    }
  }
}

}  // namespace
}  // namespace chompo
