// How the device is shown and heard: the zoom that fits the screen, always on top, mute, the volume, the fade,
// the captions, and their storage.
#include "viewsettings.h"

#include <algorithm>
#include <cstdio>

#include "devicewindow.h"
#include "face.h"
#include "windowsystem.h"
#include "zoom.h"

namespace chompo {

namespace {

bool IsFlag(int value) { return value == 0 || value == 1; }
// Steps start at 1, so a stored 0 is refused and reads as the fallback; silence is kept apart, as
// the mute flag.
bool IsVolume(int value) { return value >= 1 && value <= kTopVolume; }

}  // namespace

// A setting's enum value is its index here, both when values are read and when Keep looks up the
// key. A row out of place would store one setting under another's key.
const ViewSettingRow kViewSettings[kViewSettingCount] = {
    {kZoomKey, 100, IsZoomStep},
    {kOnTopKey, 0, IsFlag},
    {kMuteKey, 0, IsFlag},
    {kVolumeKey, kTopVolume, IsVolume},
    {kFadeKey, 0, IsFlag},
    {kCaptionsKey, 0, IsFlag},
};

// Nothing is corrected in the store itself: a stored zoom of 130 is no step, so it reads as 100,
// but the 130 stays there until a zoom change is kept.
StoredView ReadViewSettings(SettingsStore& store) {
  StoredView view{};
  for (int i = 0; i < kViewSettingCount; ++i) {
    const ViewSettingRow& row = kViewSettings[i];
    const int value = store.ReadInteger(row.key, row.fallback);
    view.values[i] = row.valid(value) ? value : row.fallback;
  }
  return view;
}

void ViewSettings::Restore(SettingsStore& store) {
  // Only the pointer is held, so the store must outlive this object or its last change.
  store_ = &store;
  const StoredView view = ReadViewSettings(store);
  // Set on the window directly, not through ZoomTo, which would write the reduced step. A stored
  // 300 that fits only as 200 here stays 300 for a larger screen.
  window_.SetZoom(FittingZoomHere(view[ViewSetting::kZoom]));
  ApplyOnTop(view[ViewSetting::kOnTop] == 1, false);
  // A handler is called only when a value differs from the current one, so it must be set before
  // Restore to hear a restored value.
  ApplyMute(view[ViewSetting::kMute] == 1, false);
  ApplyVolume(view[ViewSetting::kVolume], false);
  ApplyFade(view[ViewSetting::kFade] == 1, false);
  ApplyCaptions(view[ViewSetting::kCaptions] == 1, false);
}

bool ViewSettings::Perform(Command command) {
  switch (command) {
    case Command::kZoomIn: ZoomTo(NextZoom(Zoom())); return true;
    case Command::kZoomOut: ZoomTo(PreviousZoom(Zoom())); return true;
    case Command::kZoomReset: ZoomTo(100); return true;
    case Command::kOnTop: SetOnTop(!on_top_); return true;
    case Command::kMute: SetMuted(!muted_); return true;
    case Command::kVolumeDown: SetVolume(volume_ - 1); return true;
    case Command::kVolumeUp: SetVolume(volume_ + 1); return true;
    case Command::kFade: SetFade(!fade_); return true;
    case Command::kCaptions: SetCaptions(!captions_); return true;
    case Command::kPlay:
    case Command::kSuspend:
    case Command::kSnapshot: break;
  }
  return false;
}

int ViewSettings::Zoom() const { return window_.Zoom(); }

// When neither area is valid, the percent passes through unlimited.
int ViewSettings::FittingZoomHere(int percent) const {
  const QSize area = fit_area_.isValid() ? fit_area_ : FreeArea(window_);
  if (!area.isValid()) return percent;
  return FittingZoom(percent, kFaceWidth, kFaceHeight, area.width(), area.height());
}

void ViewSettings::ZoomTo(int percent) {
  percent = FittingZoomHere(percent);
  if (percent == Zoom()) return;
  // Taken before SetZoom, since resizing the window moves its centre.
  const QPoint centre = window_.geometry().center();
  window_.SetZoom(percent);
  Keep(ViewSetting::kZoom, Zoom());
  // The device grows and shrinks about its centre, and stays on its screen.
  if (window_.isVisible() && ProgramMovesWindows()) CentreWithinScreen(window_, centre);
}

void ViewSettings::SetOnTop(bool on_top) { ApplyOnTop(on_top, true); }

void ViewSettings::SetMuted(bool muted) { ApplyMute(muted, true); }

void ViewSettings::SetVolume(int step) { ApplyVolume(step, true); }

void ViewSettings::SetFade(bool fade) { ApplyFade(fade, true); }

void ViewSettings::SetCaptions(bool captions) { ApplyCaptions(captions, true); }

void ViewSettings::ApplyOnTop(bool on_top, bool asked) {
  if (on_top == on_top_) return;
  if (!SetStaysOnTop(window_, on_top)) {
    // Said when the key asks, once: the compositor alone decides there.
    if (asked && !on_top_refusal_said_) {
      std::fputs("Chompo Simulator: always on top is not available on Wayland\n", stderr);
      on_top_refusal_said_ = true;
    }
    return;
  }
  // Set only after the window system has agreed, so a refused request leaves the state and the
  // store as they were and can be tried again.
  on_top_ = on_top;
  if (asked) Keep(ViewSetting::kOnTop, on_top_ ? 1 : 0);
}

template <typename T>
void ViewSettings::Apply(ViewSetting setting, T& state, T value, bool asked, const std::function<void(T)>& act) {
  if (value == state) return;
  // Changed before the handler runs, so a handler that asks for the state already sees the new
  // value.
  state = value;
  if (act) act(value);
  if (asked) Keep(setting, static_cast<int>(value));
}

void ViewSettings::ApplyMute(bool muted, bool asked) { Apply(ViewSetting::kMute, muted_, muted, asked, mute_handler_); }

void ViewSettings::ApplyVolume(int step, bool asked) {
  // Clamped before the comparison: one step up from kTopVolume comes back as kTopVolume, equals
  // the state, and neither calls the handler nor writes.
  Apply(ViewSetting::kVolume, volume_, std::clamp(step, 1, kTopVolume), asked, volume_handler_);
}

void ViewSettings::ApplyFade(bool fade, bool asked) {
  // The type is named because a lambda gives the compiler no std::function from which to deduce
  // it.
  Apply<bool>(ViewSetting::kFade, fade_, fade, asked, [this](bool on) { window_.SetFade(on); });
}

void ViewSettings::ApplyCaptions(bool captions, bool asked) {
  Apply(ViewSetting::kCaptions, captions_, captions, asked, captions_handler_);
}

void ViewSettings::Keep(ViewSetting setting, int value) {
  // Before Restore there is no store, so a change takes effect but is not kept.
  if (store_) store_->WriteInteger(kViewSettings[static_cast<int>(setting)].key, value);
}

}  // namespace chompo
