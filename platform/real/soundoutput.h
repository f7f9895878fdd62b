// One way to the speakers, as the mixed sound sees it: opened, pulling the mix on a thread of its own, closed.
#pragma once

#include <cstdint>
#include <string>

namespace chompo {

// Every output plays 16-bit mono at this rate, as the clips are decoded.
inline constexpr int kOutputRate = 44100;

// Writes frames of the mix into out; called on the output's own thread while it is open.
using PullFunction = void (*)(void* user, std::int16_t* out, int frames);

// The server stream, SDL's output, SDL's dummy driver: each opens, pulls and closes the same way.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts pulling the mix; false, with the reason in *error, when this output cannot play here.
  virtual bool Open(std::string* error) = 0;
  // Stops pulling; returns once no pull is under way. Open may follow.
  virtual void Close() = 0;
  // It stopped by itself (the server or the hardware went away): nothing more plays until Close and Open.
  virtual bool Lost() const = 0;
};

}  // namespace chompo
