// Liquid-crystal persistence of the display list's elements.
#include "segmentfade.h"

#include <cmath>

namespace chompo {

double SegmentFade::Darkening(double u) {
  const double rest = 1 - u;
  return 1 - rest * rest;
}

double SegmentFade::Clearing(double u) {
  const double rest = 1 - u;
  return rest * rest * rest;
}

namespace {

// Where on each curve a picture of the given darkness stands: a fade taken over mid-way starts from there.
double OnDarkening(double darkness) {
  return 1 - std::sqrt(1 - darkness);
}
double OnClearing(double darkness) {
  return 1 - std::cbrt(darkness);
}

PictureId Drawn(const Element& e) {
  return e.Draws() ? e.Picture() : kNoPicture;
}

}  // namespace

double SegmentFade::Share(const Course& c, int time, double now) {
  if (time <= 0) return 1;
  const double u = c.u0 + (now - c.start) / time;
  return u < c.u0 ? c.u0 : u > 1 ? 1 : u;
}

void SegmentFade::SetTimes(int on_ms, int off_ms, double now) {
  for (int i = 0; i < count_; ++i) {
    Course& shown = elements_[i].shown;
    Course& leaving = elements_[i].leaving;
    shown = {shown.picture, now, Share(shown, on_, now)};
    leaving = {leaving.picture, now, Share(leaving, off_, now)};
  }
  on_ = on_ms;
  off_ = off_ms;
}

void SegmentFade::Settle(const DisplayList& list) {
  count_ = list.Count();
  for (int i = 0; i < count_; ++i) elements_[i] = {{Drawn(list.At(i)), 0, 1}, {}};
}

void SegmentFade::Follow(const DisplayList& list, double now) {
  count_ = list.Count();
  for (int i = 0; i < count_; ++i) {
    const PictureId picture = Drawn(list.At(i));
    if (picture != elements_[i].shown.picture) Change(elements_[i], picture, now);
  }
}

void SegmentFade::Change(Slot& e, PictureId picture, double now) {
  const int index = static_cast<int>(&e - elements_);
  const Layer was_shown = Shown(index, now);
  const Layer was_leaving = Leaving(index, now);

  // A picture coming back while it still clears darkens again from where it got to.
  const double from = picture != kNoPicture && picture == was_leaving.picture ? was_leaving.darkness : 0;
  e.shown = picture == kNoPicture ? Course{} : Course{picture, now, OnDarkening(from)};

  // Only one picture can be leaving: the darker of the two, the one whose loss would show.
  const bool old_leaving_stays = was_leaving.picture != kNoPicture && was_leaving.picture != picture &&
                                 was_leaving.darkness > was_shown.darkness;
  if (old_leaving_stays) return;
  e.leaving = was_shown.picture == kNoPicture
                  ? Course{}
                  : Course{was_shown.picture, now, OnClearing(was_shown.darkness)};
}

SegmentFade::Layer SegmentFade::Shown(int index, double now) const {
  const Course& c = elements_[index].shown;
  if (c.picture == kNoPicture) return {};
  return {c.picture, Darkening(Share(c, on_, now))};
}

SegmentFade::Layer SegmentFade::Leaving(int index, double now) const {
  const Course& c = elements_[index].leaving;
  const double u = Share(c, off_, now);
  if (c.picture == kNoPicture || u >= 1) return {};
  return {c.picture, Clearing(u)};
}

bool SegmentFade::Fading(double now) const {
  for (int i = 0; i < count_; ++i) {
    const Slot& e = elements_[i];
    if (e.shown.picture != kNoPicture && Share(e.shown, on_, now) < 1) return true;
    if (e.leaving.picture != kNoPicture && Share(e.leaving, off_, now) < 1) return true;
  }
  return false;
}

}  // namespace chompo
