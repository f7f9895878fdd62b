// When the sound output opens, which one, how soon a failed one is tried again and when a silent one closes:
// plain rules over timestamps in milliseconds, apart from the threads and libraries that act on them.
#pragma once

#include <cstdint>
#include <vector>

namespace chompo {

enum class OutputKind {
  None,
  Server,  // our own stream to the sound server
  Sdl,     // SDL's output on a real driver
  Dummy,   // SDL's dummy driver: the clips play on unheard
};

// What the watch over an open output does next.
enum class OutputStep { Nothing, Close, Reopen, Retry };

// The device side (the caller's thread, or a job's while one runs) opens and records failures; the caller's
// thread alone counts the silence and watches.
class OutputRules {
 public:
  // With every channel silent this long, the output closes (its thread would otherwise wake 86 times a second
  // for nothing); the next Play opens it again. A stopped clip keeps its place meanwhile.
  static constexpr int kIdleCloseMs = 3000;
  // After the real output fails the program runs silently on the dummy driver and tries again: while that is
  // open (a clip sounds, or did in the last idle delay) every kRetryMs, so that the sound is back soon after the
  // server, and a Play after a longer silence tries at once; idle, nothing is tried. Once the server's stream
  // has worked, only it is tried: SDL's drivers could take the sound card from the server coming back. On a
  // machine where nothing has worked yet, every driver is tried, at growing intervals up to kLongestRetryMs.
  static constexpr int kRetryMs = 250;
  static constexpr int kLongestRetryMs = 8000;

  // The real outputs to try when one opens, best first; when none opens the dummy driver stands in. Our stream
  // to the server comes first unless the user names an SDL driver (SDL_AUDIODRIVER); SDL's drivers only until
  // the server's stream has worked.
  std::vector<OutputKind> Order(bool sdl_driver_named) const;
  // Opening at a Play tries the real output only while it has not failed; after that the retries do.
  bool TryRealNow() const { return failures_ == 0; }
  // A retry while the dummy driver stands in: the server's stream alone, opened beside it, once it has worked.
  bool RetryServerOnly() const { return server_worked_; }

  // No real output opened at now. True the first time in a row: the moment to say so.
  bool Failed(std::int64_t now);
  // This output opened. True when the real output had failed: the moment to say it is back.
  bool Opened(OutputKind kind);
  int Failures() const { return failures_; }
  std::int64_t NextTry() const { return next_try_; }

  // A clip started or stopped, or the output opened: silence counts from now.
  void Touch(std::int64_t now) { silent_since_ = now; }
  void SetIdleCloseDelay(int milliseconds) { idle_close_ms_ = milliseconds; }
  // A look at the open output: a lost one is reopened while a clip sounds and closed otherwise; a silent one
  // closes after the idle delay; a dummy standing in for a failed real output tries the real one when due.
  OutputStep Watch(std::int64_t now, bool sounding, bool lost, bool standing_in);

  // As at the start: nothing failed, nothing worked.
  void Reset();

 private:
  int failures_ = 0;  // in a row
  std::int64_t next_try_ = 0;
  bool server_worked_ = false;  // our stream to the server has played in this run
  bool sdl_worked_ = false;     // ...or a real SDL driver has
  int idle_close_ms_ = kIdleCloseMs;
  std::int64_t silent_since_ = 0;
};

}  // namespace chompo
