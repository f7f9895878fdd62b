// Notices for tests: every screen and cue the game tells, in order, with the virtual time it was told at.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "game.h"

namespace chompo {

class RecordingNotices final : public Notices {
 public:
  struct Told {
    std::int64_t at;
    bool screen;  // a screen, else a cue
    int what;     // the Schermata or the Cue, by its place in its enum
  };

  explicit RecordingNotices(const ElapsedClock& clock) : clock_(clock) {}

  void ScreenShown(Schermata screen) override { told_.push_back({clock_.Milliseconds(), true, static_cast<int>(screen)}); }
  void CuePlayed(Cue cue) override { told_.push_back({clock_.Milliseconds(), false, static_cast<int>(cue)}); }

  const std::vector<Told>& All() const { return told_; }
  // The cues alone, in the order told.
  std::vector<std::pair<std::int64_t, Cue>> Cues() const {
    std::vector<std::pair<std::int64_t, Cue>> cues;
    for (const Told& t : told_) {
      if (!t.screen) cues.emplace_back(t.at, static_cast<Cue>(t.what));
    }
    return cues;
  }
  // The screens alone, in the order told.
  std::vector<Schermata> Screens() const {
    std::vector<Schermata> screens;
    for (const Told& t : told_) {
      if (t.screen) screens.push_back(static_cast<Schermata>(t.what));
    }
    return screens;
  }
  void Clear() { told_.clear(); }

 private:
  const ElapsedClock& clock_;
  std::vector<Told> told_;
};

}  // namespace chompo
