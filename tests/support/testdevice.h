// The whole device on virtual time: the real face and game, test timers, recorded sound, a fixed clock and seed.
#pragma once

#include <cstdint>
#include <string>

#include "facade.h"
#include "game.h"
#include "recordingnotices.h"
#include "recordingsound.h"
#include "testhost.h"
#include "virtualclock.h"

namespace chompo {

class TestDevice {
 public:
  struct Options {
    std::uint32_t seed = 1;
    TimeOfDay start = {10, 0, 0, 0};
    bool clips = true;  // the five clips can be opened
    bool record = false;         // told records what the game shows and sounds
    Notices* notices = nullptr;  // or these are told; none by default
  };

  TestDevice() : TestDevice(Options{}) {}
  // Builds a fresh game state and assembles the device; the game starts with Create().
  explicit TestDevice(const Options& options);
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  // Runs the start-up set-up of the device window.
  void Create() { FormCreate(); }

  Element& E(const char* name);
  bool Shown(const char* name) { return E(name).Visible(); }
  // Press and release of a key.
  void Key(int key) {
    FormKeyDown(key);
    FormKeyUp(key);
  }
  void Advance(std::int64_t ms) { clock.Advance(ms); }

  // The read-out as eight characters: digits, A P o d, '-' one bar, '=' two bars, '#' three bars, ' ' blank.
  std::string ReadOut();
  // Names of every shown board segment, cage segment, apple and sign, in the face's order, space-separated.
  std::string Lit();
  // Total weight of the items shown: dot 1, bar 2, star 1.
  int ShownItemWeight();

  VirtualClock clock;
  RecordingSound sound{clock};
  RecordingNotices told{clock};
  TestHost host;
  MemoryStore store;
  DisplayList face;
};

// Glyph character of a face picture, as ReadOut writes it.
char GlyphChar(PictureId picture);

}  // namespace chompo
