// How the device is shown and heard, kept beside the best scores: its zoom, above other windows or not, mute,
// the volume, the liquid crystal's fade and the captions of the sounds.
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
enum class ViewSetting : std::uint8_t { kZoom, kOnTop, kMute, kVolume, kFade, kCaptions };
inline constexpr int kViewSettingCount = 6;

inline constexpr const char* kZoomKey = "Zoom";
inline constexpr const char* kOnTopKey = "OnTop";
inline constexpr const char* kMuteKey = "Mute";
inline constexpr const char* kVolumeKey = "Volume";
inline constexpr const char* kFadeKey = "Fade";
inline constexpr const char* kCaptionsKey = "Captions";
// The volume's steps, 1 to kTopVolume; the top one, where it starts, is the clips as they are.
inline constexpr int kTopVolume = 8;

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
  bool Perform(Action command);

  int Zoom() const;
  // That step, or the largest below it that fits the screen; the device grows or shrinks about its centre.
  void ZoomTo(int percent);
  bool OnTop() const { return on_top_; }
  void SetOnTop(bool on_top);
  bool Muted() const { return muted_; }
  void SetMuted(bool muted);
  // Silences the sound, or lets it be heard again.
  void SetMuteHandler(std::function<void(bool)> handler) { mute_handler_ = std::move(handler); }
  int Volume() const { return volume_; }
  // A step from 1 to kTopVolume, nearest within; apart from mute, which keeps silencing whatever the volume.
  void SetVolume(int step);
  void SetVolumeHandler(std::function<void(int)> handler) { volume_handler_ = std::move(handler); }
  // The segments' liquid-crystal fade on the device window.
  bool Fade() const { return fade_; }
  void SetFade(bool fade);
  bool Captions() const { return captions_; }
  void SetCaptions(bool captions);
  // Shows the sounds' captions, or stops.
  void SetCaptionsHandler(std::function<void(bool)> handler) { captions_handler_ = std::move(handler); }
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
  void ApplyVolume(int step, bool asked);
  void ApplyFade(bool fade, bool asked);
  void ApplyCaptions(bool captions, bool asked);
  // A new value of a setting: acted on at once, and kept when the player asked for it.
  template <typename T>
  void Apply(ViewSetting setting, T& state, T value, bool asked, const std::function<void(T)>& act);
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
  int volume_ = kTopVolume;
  std::function<void(int)> volume_handler_;
  bool fade_ = false;
  bool captions_ = false;
  std::function<void(bool)> captions_handler_;
};

}  // namespace chompo
