// How the device is shown and heard: the zoom that fits the screen, always on top, mute, the volume, the fade,
// the captions, and their storage.
#include "viewsettings.h"

#include <QRect>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "devicewindow.h"
#include "face.h"
#include "windowsystem.h"
#include "zoom.h"

namespace chompo {

namespace {

bool IsFlag(int value) { return value == 0 || value == 1; }
bool IsVolume(int value) { return value >= 1 && value <= kTopVolume; }

}  // namespace

const ViewSettingRow kViewSettings[kViewSettingCount] = {
    {kZoomKey, 100, IsZoomStep},
    {kOnTopKey, 0, IsFlag},
    {kMuteKey, 0, IsFlag},
    {kVolumeKey, kTopVolume, IsVolume},
    {kFadeKey, 0, IsFlag},
    {kCaptionsKey, 0, IsFlag},
};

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
  store_ = &store;
  const StoredView view = ReadViewSettings(store);
  window_.SetZoom(FittingZoomHere(view[ViewSetting::kZoom]));
  ApplyOnTop(view[ViewSetting::kOnTop] == 1, false);
  ApplyMute(view[ViewSetting::kMute] == 1, false);
  ApplyVolume(view[ViewSetting::kVolume], false);
  ApplyFade(view[ViewSetting::kFade] == 1, false);
  ApplyCaptions(view[ViewSetting::kCaptions] == 1, false);
}

bool ViewSettings::Perform(Action command) {
  switch (command) {
    case Action::kZoomIn: ZoomTo(NextZoom(Zoom())); return true;
    case Action::kZoomOut: ZoomTo(PreviousZoom(Zoom())); return true;
    case Action::kZoomReset: ZoomTo(100); return true;
    case Action::kOnTop: SetOnTop(!on_top_); return true;
    case Action::kMute: SetMuted(!muted_); return true;
    case Action::kVolumeDown: SetVolume(volume_ - 1); return true;
    case Action::kVolumeUp: SetVolume(volume_ + 1); return true;
    case Action::kFade: SetFade(!fade_); return true;
    case Action::kCaptions: SetCaptions(!captions_); return true;
    default: break;
  }
  return false;
}

int ViewSettings::Zoom() const { return window_.Zoom(); }

int ViewSettings::FittingZoomHere(int percent) const {
  const QSize area = fit_area_.isValid() ? fit_area_ : FreeArea(window_);
  if (!area.isValid()) return percent;
  return FittingZoom(percent, kFaceWidth, kFaceHeight, area.width(), area.height());
}

int ViewSettings::FittingZoomInPlace(int percent) {
  const int fitting = FittingZoomHere(percent);
  if (!NativeWayland() || !window_.isVisible() || fitting <= Zoom()) return fitting;
  // The compositor keeps the window's top-left where it is and tells no client where that is; it put the
  // window in the middle of the free area, so only the room below and right of that middle is sure.
  const QSize area = fit_area_.isValid() ? fit_area_ : FreeArea(window_);
  if (!area.isValid()) return fitting;
  const int in_place = std::max(Zoom(), FittingZoom(fitting, kFaceWidth, kFaceHeight,
                                                    RoomToGrow(area.width(), window_.width()),
                                                    RoomToGrow(area.height(), window_.height())));
  if (in_place < fitting && !wayland_limit_said_) {
    std::fputs("Chompo Simulator: on Wayland the device zooms in only as far as it stays on the screen where it "
               "is\n",
               stderr);
    wayland_limit_said_ = true;
  }
  return in_place;
}

void ViewSettings::ZoomTo(int percent) {
  percent = FittingZoomInPlace(percent);
  if (percent == Zoom()) return;
  // Where the window system has it: after a move it made itself (a drag on XWayland) the toolkit may not know.
  const QPoint before = window_.isVisible() ? window_.mapToGlobal(QPoint(0, 0)) : window_.pos();
  const int before_step = Zoom();
  const QPoint centre = QRect(before, window_.size()).center();
  // The way back to 100 % is where the device was before the first step, unless it was dragged since.
  if (Zoom() == 100) {
    home_ = before;
    has_home_ = true;
  } else if (before != placed_) {
    has_home_ = false;
  }
  window_.SetZoom(percent);
  Keep(ViewSetting::kZoom, Zoom());
  // On X11 and XWayland the device grows and shrinks about its centre, and stays on its screen; a Wayland
  // client cannot place itself.
  if (!window_.isVisible() || NativeWayland()) return;
  if (percent == 100 && has_home_) {
    CentreWithinScreen(window_, QRect(home_, window_.size()).center());
  } else {
    CentreWithinScreen(window_, centre);
  }
  placed_ = window_.pos();
  if (!ProgramMovesWindows()) FollowUpMove(Zoom() == 100 ? 100 : before_step);
}

void ViewSettings::FollowUpMove(int previous_zoom) {
  // Some XWayland window managers (weston's) leave a mapped window where it is whatever it asks. Once their
  // answer has had time to come: a device left where it was that now runs off the screen goes back to the
  // step before, which fitted there.
  const QPoint asked = placed_;
  const int zoom = Zoom();
  QTimer::singleShot(400, &window_, [this, asked, zoom, previous_zoom] {
    if (placed_ != asked || Zoom() != zoom || !window_.isVisible()) return;  // another step or a drag since
    const QPoint at = window_.mapToGlobal(QPoint(0, 0));
    const QScreen* screen = window_.screen();
    if (at == asked || !screen || screen->availableGeometry().contains(QRect(at, window_.size()))) return;
    if (!unmoved_said_) {
      std::fputs("Chompo Simulator: the window manager does not move the device, so a zoom step that would run "
                 "off the screen is undone\n",
                 stderr);
      unmoved_said_ = true;
    }
    window_.SetZoom(previous_zoom);
    Keep(ViewSetting::kZoom, Zoom());
    placed_ = window_.pos();
  });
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
  on_top_ = on_top;
  if (asked) Keep(ViewSetting::kOnTop, on_top_ ? 1 : 0);
}

template <typename T>
void ViewSettings::Apply(ViewSetting setting, T& state, T value, bool asked, const std::function<void(T)>& act) {
  if (value == state) return;
  state = value;
  if (act) act(value);
  if (asked) Keep(setting, static_cast<int>(value));
}

void ViewSettings::ApplyMute(bool muted, bool asked) { Apply(ViewSetting::kMute, muted_, muted, asked, mute_handler_); }

void ViewSettings::ApplyVolume(int step, bool asked) {
  Apply(ViewSetting::kVolume, volume_, std::clamp(step, 1, kTopVolume), asked, volume_handler_);
}

void ViewSettings::ApplyFade(bool fade, bool asked) {
  Apply<bool>(ViewSetting::kFade, fade_, fade, asked, [this](bool on) { window_.SetFade(on); });
}

void ViewSettings::ApplyCaptions(bool captions, bool asked) {
  Apply(ViewSetting::kCaptions, captions_, captions, asked, captions_handler_);
}

void ViewSettings::Keep(ViewSetting setting, int value) {
  if (store_) store_->WriteInteger(kViewSettings[static_cast<int>(setting)].key, value);
}

}  // namespace chompo
