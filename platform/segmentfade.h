// Liquid-crystal persistence: how dark each element of a display list is while its segments turn on and off.
//
// A real segment does not switch at once: driven, it darkens over some 15-35 ms; released, it clears, a
// little more slowly and with a longer tail. Each element carries up to two pictures at an instant: the one
// it shows now, darkening toward full, and the one it showed before, clearing. A change in the middle of a
// fade carries on from the darkness reached, so nothing jumps. Times are milliseconds on any clock the caller
// keeps.
#pragma once

#include "facade.h"

namespace chompo {

class SegmentFade {
 public:
  // The range a setting offers for either time, and the times a new model starts with.
  static constexpr int kShortest = 15, kLongest = 35;
  static constexpr int kDefaultOn = 20, kDefaultOff = 30;

  struct Layer {
    PictureId picture = kNoPicture;
    double darkness = 0;  // 0 clear, 1 fully dark
  };

  // on_ms: time from clear to fully dark; off_ms: from fully dark to clear. 0 or less switches at once.
  explicit SegmentFade(int on_ms = kDefaultOn, int off_ms = kDefaultOff) : on_(on_ms), off_(off_ms) {}

  int OnTime() const { return on_; }
  int OffTime() const { return off_; }
  // New times from now on; fades under way go on from the darkness they reached.
  void SetTimes(int on_ms, int off_ms, double now);

  // Takes the list as it is as settled: every drawn picture fully dark, nothing fading.
  void Settle(const DisplayList& list);
  // Starts a fade at now for every element whose drawn picture is not the one the model last saw.
  void Follow(const DisplayList& list, double now);

  // The element's own picture (kNoPicture while it draws nothing) and its darkness at now.
  Layer Shown(int index, double now) const;
  // The picture the element is leaving and its darkness at now; kNoPicture once it has cleared.
  Layer Leaving(int index, double now) const;
  // Whether any element is between clear and dark at now: when not, nothing changes until the list does.
  bool Fading(double now) const;

  // The two curves, darkness against the share u (0..1) of the fade's time gone by.
  static double Darkening(double u);  // 1 - (1 - u)^2: quick once driven, easing into full dark
  static double Clearing(double u);   // (1 - u)^3: the crystal relaxes fast at first, with a long faint tail

 private:
  // One picture's course along one curve: at start it stood at share u0 of it.
  struct Course {
    PictureId picture = kNoPicture;
    double start = 0;
    double u0 = 1;
  };
  struct Slot {
    Course shown;    // along Darkening
    Course leaving;  // along Clearing
  };

  static double Share(const Course& c, int time, double now);
  void Change(Slot& e, PictureId picture, double now);

  Slot elements_[DisplayList::kCapacity];
  int count_ = 0;
  int on_, off_;
};

}  // namespace chompo
