// A host for tests: the time of day follows virtual time from a fixed start, random numbers come from a seed,
// and the error message and the end of the program are only recorded.
#pragma once

#include <cstdint>

#include "facade.h"
#include "virtualclock.h"

namespace chompo {

class TestHost final : public Host {
 public:
  TestHost(const VirtualClock& clock, TimeOfDay start, std::uint32_t seed)
      : clock_(clock), start_(start), seed_(seed) {
    random_.Seed(seed);
  }

  TimeOfDay Now() override;
  // Reseeds from the time of day, mixed with the test's seed so that different seeds give different games.
  void Randomize() override;
  int Random(int range) override { return random_.Next(range); }
  void ShowError(const char* text) override {
    ++errors_shown;
    last_error = text;
  }
  void Terminate() override { terminate_requested = true; }

  void SetStart(TimeOfDay start) { start_ = start; }

  int errors_shown = 0;
  const char* last_error = "";
  bool terminate_requested = false;

 private:
  const VirtualClock& clock_;
  TimeOfDay start_;
  std::uint32_t seed_;
  RandomSource random_;
};

// Settings kept in memory, names matched without regard to case, numbers read as the settings file reads
// them. A name or text too long for it stops the test.
class MemoryStore final : public SettingsStore {
 public:
  static constexpr int kMaxValues = 8;
  int ReadInteger(const char* name, int fallback) override;
  void WriteInteger(const char* name, int value) override;

  // Stored text, or nullptr; for tests that look at what was written.
  const char* Text(const char* name) const;
  void SetText(const char* name, const char* text);
  int writes = 0;

 private:
  struct Value {
    char name[32];
    char text[32];
  };
  Value* Lookup(const char* name);
  Value values_[kMaxValues] = {};
  int count_ = 0;
};

}  // namespace chompo
