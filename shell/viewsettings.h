// How the device is shown, kept beside the best scores: its zoom, above other windows or not, and mute.
#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <functional>

#include "controls.h"
#include "facade.h"

namespace chompo {

class DeviceWindow;

// The settings that keep how the device is shown, by their names in the settings file.
enum class ViewSetting : std::uint8_t { kZoom, kOnTop, kMute };
inline constexpr int kViewSettingCount = 3;

inline constexpr const char* kZoomKey = "Zoom";
inline constexpr const char* kOnTopKey = "OnTop";
inline constexpr const char* kMuteKey = "Mute";

struct ViewSettingRow {
  const char* key;
  int fallback;  // when absent, or not one of its values
  bool (*valid)(int value);
};
// In ViewSetting order.
extern const ViewSettingRow kViewSettings[kViewSettingCount];

// What the store holds, by ViewSetting; a value that is not one of its setting's reads as the fallback.
struct StoredView {
  int values[kViewSettingCount];
  int operator[](ViewSetting setting) const { return values[static_cast<int>(setting)]; }
};
StoredView ReadViewSettings(SettingsStore& store);

// Shows the device as the settings say, and keeps what the player changes.
class ViewSettings {
 public:
  explicit ViewSettings(DeviceWindow& window) : window_(window) {}

  // Takes the settings from the store, the zoom only as far as it fits the screen, and keeps the later changes
  // there. Restoring writes nothing.
  void Restore(SettingsStore& store);
  // The commands of the view; false for any other.
  bool Perform(Command command);

  int Zoom() const;
  // That step, or the largest below it that fits the screen; the device grows or shrinks about its centre.
  void ZoomTo(int percent);
  bool OnTop() const { return on_top_; }
  void SetOnTop(bool on_top);
  bool Muted() const { return muted_; }
  void SetMuted(bool muted);
  // Silences the sound, or lets it be heard again.
  void SetMuteHandler(std::function<void(bool)> handler) { mute_handler_ = std::move(handler); }
  // The area a zoom must fit in; by default (an invalid size) the free area of the window's screen.
  void SetFitArea(QSize area) { fit_area_ = area; }

 private:
  int FittingZoomHere(int percent) const;
  // On native Wayland a larger step only as far as it fits below where the compositor put the window.
  int FittingZoomInPlace(int percent);
  // Where the window system may not move a mapped window when asked: a step that left the device running off the
  // screen goes back to previous_zoom.
  void FollowUpMove(int previous_zoom);
  // asked: by the player, so the change is kept (and a refusal said); otherwise restored from the store.
  void ApplyOnTop(bool on_top, bool asked);
  void ApplyMute(bool muted, bool asked);
  void Keep(ViewSetting setting, int value);

  DeviceWindow& window_;
  SettingsStore* store_ = nullptr;
  QSize fit_area_;
  QPoint home_;            // where the device was at 100 %, before a zoom step moved it
  QPoint placed_;          // where the last zoom step put it: anywhere else, it was dragged since
  bool has_home_ = false;
  bool wayland_limit_said_ = false;
  bool unmoved_said_ = false;
  bool on_top_ = false;
  bool on_top_refusal_said_ = false;
  bool muted_ = false;
  std::function<void(bool)> mute_handler_;
};

}  // namespace chompo
