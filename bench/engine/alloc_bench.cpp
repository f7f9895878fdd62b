// Counts heap allocations from the first start of play to game over, over a long scripted walk and many random
// games of both modes on virtual time, and measures what the game costs per event (timer tick, key or click).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "randomplay.h"
#include "testdevice.h"

namespace {

bool g_counting = false;
long g_allocations = 0;

void* Allocate(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (g_counting) ++g_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace chompo {
namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  long events = 0;
  long games = 0;
  std::int64_t engine_ns = 0;
};

// Allocations count from the first start of play of a game until its game over.
void AfterTick(void* context, const VirtualTimer& fired) {
  ++static_cast<Run*>(context)->events;
  if (&fired == Form1.Timer_MostraVite) g_counting = true;
  if (!G.InGioco) g_counting = false;
}

void Timed(Run& run, void (*handler)()) {
  const auto t0 = Clock::now();
  handler();
  run.engine_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  ++run.events;
  if (!G.InGioco) g_counting = false;
}

void TimedKey(Run& run, int key) {
  const auto t0 = Clock::now();
  FormKeyDown(key);
  FormKeyUp(key);
  run.engine_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  ++run.events;
}

void TimedAdvance(Run& run, TestDevice& d, int ms) {
  const auto t0 = Clock::now();
  d.Advance(ms);
  run.engine_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// The man walks a fixed round, one key per 650 ms: along the bottom row taking its items, up through the wrapping
// row 4, and round again; the ghosts walk and catch him as they will. Games follow one another, both modes.
void ScriptedWalk(Run& run, int games) {
  static constexpr int kRound[] = {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyUp,
                                   kKeyLeft, kKeyLeft, kKeyLeft, kKeyUp,   kKeyLeft, kKeyLeft, kKeyUp,   kKeyLeft,
                                   kKeyLeft, kKeyLeft, kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyDown, kKeyRight};
  TestDevice d(TestDevice::Options{.seed = 7});
  d.Create();
  d.clock.SetTickObserver(AfterTick, &run);
  int step = 0;
  for (int g = 0; g < games; ++g) {
    Timed(run, g % 2 ? Puls_ProClick : Puls_AmaClick);
    while (G.InGioco) {
      TimedAdvance(run, d, 650);
      TimedKey(run, kRound[step++ % std::size(kRound)]);
    }
    ++run.games;
  }
  d.clock.SetTickObserver(nullptr, nullptr);
}

void RandomGames(Run& run, int devices, int games_per_device) {
  for (int seed = 1; seed <= devices; ++seed) {
    play::RandomPlayer player(static_cast<std::uint32_t>(seed) * 2246822519u);
    TestDevice d(TestDevice::Options{.seed = static_cast<std::uint32_t>(seed)});
    d.Create();
    d.clock.SetTickObserver(AfterTick, &run);
    int played = 0;
    while (played < games_per_device) {
      const bool was_in_game = G.InGioco;
      TimedAdvance(run, d, player.NextPause());
      int key = 0;
      switch (player.Choose(&key)) {
        case play::RandomPlayer::Action::Key: TimedKey(run, key); break;
        case play::RandomPlayer::Action::Ama: Timed(run, Puls_AmaClick); break;
        case play::RandomPlayer::Action::Pro: Timed(run, Puls_ProClick); break;
        case play::RandomPlayer::Action::Time: Timed(run, Puls_TimeClick); break;
      }
      if (was_in_game && !G.InGioco) ++played;
    }
    run.games += played;
    d.clock.SetTickObserver(nullptr, nullptr);
  }
}

}  // namespace
}  // namespace chompo

// `--short`: a few games of each kind, the allocation check alone as a test case runs it.
int main(int argc, char** argv) {
  const bool brief = argc > 1 && std::strcmp(argv[1], "--short") == 0;
  chompo::Run run;
  chompo::ScriptedWalk(run, brief ? 4 : 40);
  chompo::RandomGames(run, brief ? 12 : 300, brief ? 2 : 4);
  g_counting = false;
  std::printf("%ld games, %ld events\n", run.games, run.events);
  std::printf("heap allocations during play: %ld\n", g_allocations);
  std::printf("engine cost per event: %.0f ns\n", run.events ? static_cast<double>(run.engine_ns) / run.events : 0.0);
  return g_allocations == 0 ? 0 : 1;
}
