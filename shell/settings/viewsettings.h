// How the device is shown and heard, kept beside the best scores: one table of settings (its zoom, above other
// windows or not, mute, the volume, the liquid crystal's fade, the captions of the sounds and
// the panel's look) and what each does.
#pragma once

#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "controls.h"
#include "facade.h"
#include "windowsystem.h"

namespace chompo {

class DeviceWindow;
class ViewSettings;

// The settings that keep how the device is shown, in the order of their rows.
enum class ViewSetting : std::uint8_t { kZoom, kOnTop, kMute, kVolume, kFade, kCaptions, kPanel };
inline constexpr int kViewSettingCount = 7;

// The volume's steps, 1 to kTopVolume; the top one, where it starts, is the clips as they are.
inline constexpr int kTopVolume = 8;

// The values a setting takes: low to high, or only the steps listed when there are any.
struct ViewValues {
  int low = 0;
  int high = 1;
  std::span<const int> steps = {};

  bool Holds(int value) const;
  // The value itself if it is one; else the nearest within low to high, and among steps the largest below it.
  int Nearest(int value) const;
  // One step up (the highest stays) and one down (the lowest stays).
  int Next(int value) const;
  int Previous(int value) const;
};
// Off (0) or on (1).
inline constexpr ViewValues kToggle{};

// The actions that change a setting: a toggle's one, or a step up, a step down and back to the default; or one
// that steps up and from the highest back to the lowest.
struct ViewActions {
  std::optional<Action> toggle = {}, up = {}, down = {}, reset = {}, cycle = {};
};

// One setting: all that the generic code needs to store, restore, toggle, step and clamp it.
struct ViewSettingRow {
  ViewSetting setting;
  const char* key;    // its name in the settings file
  const char* label;  // in the player's words, as the settings window shows it
  int fallback;       // at first, and when the stored value is absent or not one of its values
  ViewValues values = kToggle;
  const char* unit = "";  // after a step's number, as the settings window shows it
  ViewActions actions = {};
  // What of a value the screen and the window system allow now; none when every value is. asked: by the
  // player (a refusal is said then), otherwise restored from the store.
  int (ViewSettings::*allowed)(int value, bool asked) = nullptr;
  // What a new value does to the device, beside the handler the program may set; none when the handler alone
  // acts on it.
  void (ViewSettings::*effect)(int value, bool asked) = nullptr;
  // Why allowed keeps a value out, in the words the keys use for it.
  const char* refusal = nullptr;
};

// What the store holds, by ViewSetting; a value that is not one of its setting's reads as the fallback.
struct StoredView {
  int values[kViewSettingCount];
  int operator[](ViewSetting setting) const { return values[static_cast<int>(setting)]; }
};
StoredView ReadViewSettings(SettingsStore& store);

// Shows the device as the settings say, and keeps what the player changes.
class ViewSettings {
 public:
  // In ViewSetting order.
  static const ViewSettingRow kRows[kViewSettingCount];

  explicit ViewSettings(DeviceWindow& window);

  // Takes the settings from the store, the zoom only as far as it fits the screen, and keeps the later changes
  // there. Restoring writes nothing.
  void Restore(SettingsStore& store);
  // The actions of the settings' rows; false for any other.
  bool Perform(Action action);

  int Value(ViewSetting setting) const { return values_[static_cast<int>(setting)]; }
  // Whether the value is one of the setting's and the screen and the window system allow it now.
  bool Allows(ViewSetting setting, int value);
  // As the player asks it: the nearest of the setting's values, as far as the window system allows, then kept.
  void Set(ViewSetting setting, int value);
  // Told each new value of the setting, restored or asked: the program's part of its effect (the sound, the
  // caption strip).
  void SetHandler(ViewSetting setting, std::function<void(int value)> handler);
  // Told each new value of every setting, after its handler: the settings window follows the keys.
  void SetWatcher(std::function<void(ViewSetting setting, int value)> watcher) {
    watcher_ = std::move(watcher);
  }
  // The area a zoom must fit in; by default (an invalid size) the free area of the window's screen.
  void SetFitArea(QSize area) { fit_area_ = area; }

 private:
  void Change(ViewSetting setting, int value, bool asked);
  // A new value in effect: told to the handler, and kept when the player asked for it.
  void Took(ViewSetting setting, int value, bool asked);

  // The rows' own parts.
  int ZoomAllowed(int percent, bool asked);
  void ApplyZoom(int percent, bool asked);
  int OnTopAllowed(int on_top, bool asked);
  void ApplyOnTop(int on_top, bool asked);
  void ApplyFade(int fade, bool asked);
  void ApplyPanel(int step, bool asked);

  DeviceWindow& window_;
  ZoomPlacement placement_;
  SettingsStore* store_ = nullptr;
  QSize fit_area_;
  int values_[kViewSettingCount];
  std::function<void(int)> handlers_[kViewSettingCount];
  std::function<void(ViewSetting, int)> watcher_;
  bool on_top_refusal_said_ = false;
};

}  // namespace chompo
