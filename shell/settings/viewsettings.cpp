// How the device is shown and heard: the table of view settings, the code that stores, restores, toggles and
// steps every row, and the rows' own effects.
#include "viewsettings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "devicewindow.h"
#include "face.h"
#include "zoom.h"

namespace chompo {

// Said when the window system keeps the device from staying on top.
constexpr char kNoOnTop[] = "always on top is not available on Wayland";

// A new setting is one row here and, when the program does not handle it alone, its effect below. A row
// without values is a toggle.
// clang-format off
constexpr ViewSettingRow ViewSettings::kRows[kViewSettingCount] = {
    {.setting = ViewSetting::kZoom, .key = "Zoom", .label = "Zoom", .fallback = 100,
     .values = {.low = kZoomSteps[0], .high = kZoomSteps[std::size(kZoomSteps) - 1], .steps = kZoomSteps},
     .unit = " %", .actions = {.up = Action::kZoomIn, .down = Action::kZoomOut, .reset = Action::kZoomReset},
     .allowed = &ViewSettings::ZoomAllowed, .effect = &ViewSettings::ApplyZoom, .refusal = kNoRoomToZoom},
    {.setting = ViewSetting::kOnTop, .key = "OnTop", .label = "Always on top", .fallback = 0,
     .actions = {.toggle = Action::kOnTop}, .allowed = &ViewSettings::OnTopAllowed,
     .effect = &ViewSettings::ApplyOnTop, .refusal = kNoOnTop},
    {.setting = ViewSetting::kMute, .key = "Mute", .label = "Mute", .fallback = 0,
     .actions = {.toggle = Action::kMute}},
    // Apart from mute, which keeps silencing whatever the volume.
    {.setting = ViewSetting::kVolume, .key = "Volume", .label = "Volume", .fallback = kTopVolume,
     .values = {.low = 1, .high = kTopVolume}, .actions = {.up = Action::kVolumeUp, .down = Action::kVolumeDown}},
    {.setting = ViewSetting::kFade, .key = "Fade", .label = "Fade as liquid crystal", .fallback = 0,
     .actions = {.toggle = Action::kFade}, .effect = &ViewSettings::ApplyFade},
    {.setting = ViewSetting::kCaptions, .key = "Captions", .label = "Captions of the sounds", .fallback = 0,
     .actions = {.toggle = Action::kCaptions}},
    // Off, or how strongly the unlit segments and the shadows show.
    {.setting = ViewSetting::kPanel, .key = "Panel", .label = "A real panel's look", .fallback = 0,
     .values = {.low = 0, .high = DeviceWindow::kPanelSteps}, .actions = {.cycle = Action::kPanel},
     .effect = &ViewSettings::ApplyPanel},
};
// clang-format on

namespace {

// Each row sits at its setting's place.
constexpr bool RowsInOrder(const ViewSettingRow* rows) {
  // Runs at compile time, in the static_assert below: a row moved or added out of turn stops the
  // build, where Change and Allows would otherwise read another setting's row through
  // kRows[setting].
  for (int i = 0; i < kViewSettingCount; ++i) {
    if (static_cast<int>(rows[i].setting) != i) return false;
  }
  return true;
}

int FitZoom(int percent, QSize area) {
  return FittingZoom(percent, kFaceWidth, kFaceHeight, area.width(), area.height());
}

static_assert(RowsInOrder(ViewSettings::kRows), "each row at its setting's place");

}  // namespace

// Without steps, both ends of the range count; with steps, only a listed value does, so a zoom of
// 110 is refused though it lies between the lowest and the highest.
bool ViewValues::Holds(int value) const {
  if (steps.empty()) return value >= low && value <= high;
  return std::find(steps.begin(), steps.end(), value) != steps.end();
}

// With steps this rounds down, not to the closest: 190 between the steps 150 and 200 gives 150. A
// value below the first step gives the first. The binary searches here and in Next and Previous
// need the steps in ascending order.
int ViewValues::Nearest(int value) const {
  if (steps.empty()) return std::clamp(value, low, high);
  if (Holds(value)) return value;
  const auto above = std::upper_bound(steps.begin(), steps.end(), value);
  return above == steps.begin() ? steps.front() : *(above - 1);
}

int ViewValues::Next(int value) const {
  if (steps.empty()) return std::clamp(value + 1, low, high);
  // The first step strictly above, so a value between steps moves on to a real one: 130 gives 150.
  // At the top step there is none above and the top is kept.
  const auto above = std::upper_bound(steps.begin(), steps.end(), value);
  return above == steps.end() ? steps.back() : *above;
}

int ViewValues::Previous(int value) const {
  if (steps.empty()) return std::clamp(value - 1, low, high);
  // lower_bound stops at the value itself when it is a step, so the one before it is strictly
  // lower: both 150 and 130 give 125.
  const auto below = std::lower_bound(steps.begin(), steps.end(), value);
  return below == steps.begin() ? steps.front() : *(below - 1);
}

// A stored value the row does not hold is replaced by the row's fallback, not by the nearest
// value, and the store is left as it was.
StoredView ReadViewSettings(SettingsStore& store) {
  StoredView view{};
  for (const ViewSettingRow& row : ViewSettings::kRows) {
    const int value = store.ReadInteger(row.key, row.fallback);
    view.values[static_cast<int>(row.setting)] = row.values.Holds(value) ? value : row.fallback;
  }
  return view;
}

ViewSettings::ViewSettings(DeviceWindow& window)
    : window_(window),
      placement_(
          window, [this](int zoom) { window_.SetZoom(zoom); },
          [this](int zoom) { Took(ViewSetting::kZoom, zoom, true); }) {
  // Plain assignment, with no effect or handler run: the window and the handlers' owners have to
  // start out in the fallback state themselves.
  for (const ViewSettingRow& row : kRows) values_[static_cast<int>(row.setting)] = row.fallback;
}

// Handlers must be set before this to hear the restored values, and one whose value equals the
// current one is not called, as Change stops there. The store is kept by address for later writes,
// so it must outlive their use.
void ViewSettings::Restore(SettingsStore& store) {
  store_ = &store;
  const StoredView view = ReadViewSettings(store);
  for (const ViewSettingRow& row : kRows) Change(row.setting, view[row.setting], false);
}

// True means that a row owns the action, even if its value could not change; false lets the caller
// try the action elsewhere.
bool ViewSettings::Perform(Action action) {
  for (const ViewSettingRow& row : kRows) {
    const ViewValues& values = row.values;
    const int now = Value(row.setting);
    if (row.actions.toggle == action) {
      Set(row.setting, now == values.high ? values.low : values.high);
    } else if (row.actions.up == action) {
      Set(row.setting, values.Next(now));
    } else if (row.actions.down == action) {
      Set(row.setting, values.Previous(now));
    } else if (row.actions.cycle == action) {
      // Wraps round: the highest value is followed by the lowest, where up and down stop at the
      // ends.
      Set(row.setting, now == values.high ? values.low : values.Next(now));
    } else if (row.actions.reset == action) {
      Set(row.setting, row.fallback);
    } else {
      continue;
    }
    return true;
  }
  return false;
}

void ViewSettings::Set(ViewSetting setting, int value) { Change(setting, value, true); }

// Asks with asked false, so probing a value shows no refusal and prints nothing.
bool ViewSettings::Allows(ViewSetting setting, int value) {
  const ViewSettingRow& row = kRows[static_cast<int>(setting)];
  if (!row.values.Holds(value)) return false;
  return !row.allowed || (this->*row.allowed)(value, false) == value;
}

void ViewSettings::SetHandler(ViewSetting setting, std::function<void(int)> handler) {
  handlers_[static_cast<int>(setting)] = std::move(handler);
}

void ViewSettings::Change(ViewSetting setting, int value, bool asked) {
  const ViewSettingRow& row = kRows[static_cast<int>(setting)];
  value = row.values.Nearest(value);
  if (row.allowed) value = (this->*row.allowed)(value, asked);
  // Compared after rounding and limiting, so a refused step ends here, with no effect run and
  // nothing written.
  if (value == Value(setting)) return;
  if (row.effect) (this->*row.effect)(value, asked);
  Took(setting, value, asked);
}

// Also called directly by the placement, past the checks in Change. The value is recorded first,
// so a handler or the watcher that reads it back gets the new one. A restored value is not
// written: a zoom cut down to fit a small screen leaves the player's own choice in the store.
void ViewSettings::Took(ViewSetting setting, int value, bool asked) {
  const int i = static_cast<int>(setting);
  values_[i] = value;
  if (handlers_[i]) handlers_[i](value);
  if (asked && store_) store_->WriteInteger(kRows[i].key, value);
  if (watcher_) watcher_(setting, value);
}

// With 200 the most that fits and 200 showing, a request for 300 is signalled as refused and
// returns 200, which Change then sees as no change. Without a valid area nothing is limited.
int ViewSettings::ZoomAllowed(int percent, bool asked) {
  const QSize area = fit_area_.isValid() ? fit_area_ : FreeArea(window_);
  if (!area.isValid()) return percent;
  const int fitting = FitZoom(percent, area);
  // A step up the screen cannot hold: the player is shown why nothing happened.
  if (asked && fitting < percent && percent > window_.Zoom()) placement_.Refused();
  return fitting;
}

void ViewSettings::ApplyZoom(int percent, bool asked) {
  // Restored before the device is on the screen: nothing to place yet.
  if (asked) {
    placement_.Resize(window_.Zoom(), percent);
  } else {
    window_.SetZoom(percent);
  }
}

// A refusal returns the current value, so Change does nothing. A stored "on" that is refused at
// the start stays in the store, silently.
int ViewSettings::OnTopAllowed(int on_top, bool asked) {
  if (on_top == Value(ViewSetting::kOnTop) || MayStayOnTop()) return on_top;
  // Said when the key asks, once: the compositor alone decides there.
  if (asked && !on_top_refusal_said_) {
    std::fprintf(stderr, "Chompo Simulator: %s\n", kNoOnTop);
    on_top_refusal_said_ = true;
  }
  return Value(ViewSetting::kOnTop);
}

void ViewSettings::ApplyOnTop(int on_top, bool) { SetStaysOnTop(window_, on_top == 1); }

void ViewSettings::ApplyFade(int fade, bool) { window_.SetFade(fade == 1); }

void ViewSettings::ApplyPanel(int step, bool) { window_.SetPanel(step); }

}  // namespace chompo
