// A run of the device on virtual time that can be suspended mid-game and resumed on a fresh device, with the
// golden trace's recorder following it across: every sound operation but the beat's beeps and every change of
// the read-out and the figures, stamped with the time since the run began.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "play.h"
#include "suspend.h"

namespace chompo::play {

class Session {
 public:
  explicit Session(TestDevice::Options options) : options_(options) {
    d_ = std::make_unique<TestDevice>(options_);
    d_->Create();
    Follow();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  TestDevice& Device() { return *d_; }
  // Milliseconds since the run began, across devices.
  std::int64_t Now() const { return offset_ + d_->clock.Now(); }
  void Advance(std::int64_t ms) { d_->Advance(ms); }
  const std::string& Trace() const { return text_; }

  // Writes what happened since the last note.
  void Note() {
    static const char* const kOps[] = {"SetFileName", "Open", "Play", "Stop"};
    const long t = static_cast<long>(Now());
    for (int i = 0; i < d_->sound.EventCount(); ++i) {
      const SoundEvent& e = d_->sound.Event(i);
      if (e.op == SoundOp::Play && std::string(e.channel) == "MPlayer_Beep") continue;
      text_ += std::to_string(t) + " " + kOps[static_cast<int>(e.op)] + " " + e.channel +
               (e.ok ? "" : " failed") + "\n";
    }
    d_->sound.Clear();
    std::string now = "[" + d_->ReadOut() + "] " + Figures() + " L" + std::to_string(G.Livello) + " V" +
                      std::to_string(G.Vite) + " S" + std::to_string(G.Score);
    if (screen_note) now += " " + ScreenName();
    if (now != last_) text_ += std::to_string(t) + " " + now + "\n";
    last_ = now;
  }

  // The read-out's phase in each note too (the golden baseline has none).
  bool screen_note = false;

  // Between two actions of a script: suspends and resumes here, once, the first time the condition holds.
  std::function<bool()> suspend_when;
  std::int64_t suspended_at = -1;
  void Pause() {
    if (suspended_at >= 0 || !suspend_when || !suspend_when()) return;
    suspended_at = Now();
    SuspendAndResume();
  }

  // Writes the running game, throws the device away and puts the game back on a fresh one, set up as the
  // program starts, whose time of day goes on from here. The resumed game, written again, must read the same.
  void SuspendAndResume() {
    char text[kMaxSuspendedGame];
    const std::size_t length = SuspendGame(text, sizeof text);
    ASSERT_GT(length, 0u);
    offset_ = Now();
    TestDevice::Options fresh = options_;
    const std::int64_t start =
        ((options_.start.hour * 60LL + options_.start.minute) * 60 + options_.start.second) * 1000 +
        options_.start.millisecond + offset_;
    fresh.start = {static_cast<int>(start / 3600000 % 24), static_cast<int>(start / 60000 % 60),
                   static_cast<int>(start / 1000 % 60), static_cast<int>(start % 1000)};
    d_.reset();
    d_ = std::make_unique<TestDevice>(fresh);
    d_->Create();
    const char* why = "";
    ASSERT_TRUE(ResumeGame(text, length, &why)) << why;
    d_->sound.Clear();  // opening the channels and putting the tune's clip back are set-up, not play
    Follow();
    char again[kMaxSuspendedGame];
    const std::size_t again_length = SuspendGame(again, sizeof again);
    EXPECT_EQ(std::string(again, again_length), std::string(text, length));
  }

 private:
  void Follow() {
    d_->clock.SetTickObserver([](void* self, const VirtualTimer&) { static_cast<Session*>(self)->Note(); },
                              this);
  }

  TestDevice::Options options_;
  std::unique_ptr<TestDevice> d_;
  std::int64_t offset_ = 0;
  std::string text_, last_;
};

// The walk of the golden trace: one amateur and one professional game, a key every 650 ms. The session may
// suspend and resume the game between two keys.
inline std::string PlayWalk(Session& s) {
  static constexpr int kRound[] = {kKeyLeft, kKeyLeft, kKeyLeft,  kKeyLeft, kKeyLeft, kKeyLeft,
                                   kKeyLeft, kKeyUp,   kKeyLeft,  kKeyLeft, kKeyLeft, kKeyUp,
                                   kKeyLeft, kKeyLeft, kKeyUp,    kKeyLeft, kKeyLeft, kKeyLeft,
                                   kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyDown, kKeyRight};
  int step = 0;
  for (void (*start)() : {Puls_AmaClick, Puls_ProClick}) {
    start();
    s.Note();
    while (G.InGioco && s.Now() < 3600 * 1000) {
      s.Advance(650);
      s.Pause();
      FormKeyDown(kRound[step++ % std::size(kRound)]);
      s.Note();
    }
    Puls_TimeClick();
    s.Note();
    s.Advance(3000);
  }
  return s.Trace();
}

inline TestDevice::Options WalkDevice() {
  return {.seed = 3, .start = {21, 15, 0, 0}};
}

// A file of golden/, beside this one.
inline std::string GoldenPath(const char* name) {
  std::string path = __FILE__;
  return path.substr(0, path.find_last_of('/') + 1) + "golden/" + name;
}

// Empty when the traces are the same; otherwise the first line where they part.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return "";
    if (!more_a || !more_b || la != lb)
      return "line " + std::to_string(line) + "\n  expected: " + (more_a ? la : "(end)") +
             "\n  actual:   " + (more_b ? lb : "(end)");
  }
}

}  // namespace chompo::play
