// The program's start-up: the backends, the device window with the game on it, the splash and About windows,
// and what joins them.
#pragma once

#include <functional>
#include <memory>

#include "aboutwindow.h"
#include "captionstrip.h"
#include "controls.h"
#include "devicewindow.h"
#include "gamepad.h"
#include "keylistwindow.h"
#include "mixedsound.h"
#include "qthost.h"
#include "qttimers.h"
#include "splashwindow.h"
#include "suspendedgame.h"
#include "userstore.h"
#include "viewsettings.h"

namespace chompo {

// The three windows as the program joins them: the splash's menu on the device, the splash at the device's
// first activation unless Play came first, the About window from the menu, and Play bringing the device onto the screen.
void JoinWindows(DeviceWindow& device, SplashWindow& splash, AboutWindow& about);
// Where the controls' commands go: Play (a controller's Start, Enter on the splash) and the menu's to the splash,
// the key list to its window, the view's to the view, the rest (suspend, snapshot) to rest; the splash's and
// About window's keys to the controls; and the menu's items their shortcuts from the bindings, each pressing its
// action.
void RouteCommands(Controls& controls, SplashWindow& splash, AboutWindow& about, KeyListWindow& keys,
                   ViewSettings& view, std::function<void(Action)> rest = {});

// The program's own commands: suspend or resume the game, and the snapshot of the device.
std::function<void(Action)> ProgramCommands(SuspendedGame& suspended, DeviceWindow& device);

// What the game tells, passed to those who show it: each screen to the read-out's words, each cue to the
// captions once they are made.
class ProgramNotices final : public Notices {
 public:
  void ScreenShown(Schermata screen) override;
  void CuePlayed(Cue cue) override;
  void SetCaptions(CaptionStrip* captions) { captions_ = captions; }

 private:
  CaptionStrip* captions_ = nullptr;
};

// How the program opens: the splash, whose Play brings the device; or the device at once as a desk clock, the
// time of day on it, as if Play and TIME had been pressed.
enum class StartWith { kSplash, kClock };

class Program {
 public:
  // timers: the game's timer backend; nullptr for Qt's own. A benchmark passes one that watches the ticks.
  explicit Program(TimerBackend* timers = nullptr);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the start-up in its order, up to showing the splash (or the clock). False when the set-up asked the
  // program to end (the sound folder is missing): the caller must then exit without starting the event loop.
  bool Start(StartWith start = StartWith::kSplash);

  DeviceWindow& Device() { return *device_; }
  SplashWindow& Splash() { return *splash_; }
  AboutWindow& About() { return *about_; }
  MixedSound& Sound() { return sound_; }

 private:
  MixedSound sound_;
  ProgramNotices notices_;
  QtTimerBackend qt_timers_;
  TimerBackend* timers_;
  QtHost host_;
  UserStore store_;
  DisplayList face_;
  Controls controls_;
  std::unique_ptr<DeviceWindow> device_;
  std::unique_ptr<ViewSettings> view_;
  std::unique_ptr<SplashWindow> splash_;
  std::unique_ptr<AboutWindow> about_;
  std::unique_ptr<KeyListWindow> key_list_;
  std::unique_ptr<SuspendedGame> suspended_;
  CaptionStrip* captions_ = nullptr;  // the device window's
  Gamepad gamepad_{controls_};
};

}  // namespace chompo
