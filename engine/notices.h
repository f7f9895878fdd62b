// What the game tells its front ends as it goes: each new meaning of the read-out and each sound cue it plays.
#pragma once

#include <cstdint>

namespace chompo {

enum class Schermata : std::uint8_t;  // game.h

// The sounds the game makes, as a player would name them.
enum class Cue : std::uint8_t {
  StartTune,  // a game starts
  Step,       // a ghost step; each beat of the power
  Grab,       // a dot, bar or star taken
  Bonus,      // the apple taken; a ghost eaten
  LifeLost,
};

// Implemented by whoever shows or says what the game does; called inside the game's handlers, so an
// implementation only takes note and never calls back into the game.
class Notices {
 public:
  virtual ~Notices() = default;
  // G.Lettura has just become screen; by the time the handler returns the read-out is drawn for it.
  virtual void ScreenShown(Schermata screen) = 0;
  // The game has played cue, whether or not its clip could sound.
  virtual void CuePlayed(Cue cue) = 0;
};

// Tells nobody: the device's notices while no front end listens.
Notices& NoNotices();

}  // namespace chompo
