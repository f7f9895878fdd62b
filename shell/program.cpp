// The program's start-up: the backends, the device window with the game on it, the splash and About windows,
// and what joins them.
#include "program.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <utility>
#include <vector>

#include "datafolders.h"
#include "deviceaccessible.h"
#include "face.h"
#include "filereplace.h"
#include "game.h"
#include "snapshot.h"
#include "steadyclock.h"
#include "windowsystem.h"

namespace chompo {

void JoinWindows(DeviceWindow& device, SplashWindow& splash, AboutWindow& about) {
  splash.SetAbout(&about);
  splash.SetTextOwner(&device);
  device.SetMenu(splash.Menu());
  device.SetFirstActivation([&splash] {
    if (!splash.Played()) splash.ShowCentred();
  });
  splash.SetPlay([&device] {
    PlaceOnPrimaryScreen(device);
    if (!device.isVisible()) device.show();
    device.raise();
    device.activateWindow();
  });
}

namespace {

// Runs an action once, from the event loop, after the widget's first paint has reached the screen: for work the
// user need not wait for before seeing it.
class AfterFirstPaint final : public QObject {
 public:
  AfterFirstPaint(QWidget& widget, std::function<void()> action) : QObject(&widget), action_(std::move(action)) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      // The frame is flushed when painting ends; a zero timer runs after that.
      QTimer::singleShot(0, this, [this] {
        action_();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> action_;
};

void RunAfterFirstPaint(QWidget& widget, std::function<void()> action) {
  new AfterFirstPaint(widget, std::move(action));
}

}  // namespace

void RouteCommands(Controls& controls, SplashWindow& splash, AboutWindow& about, KeyListWindow& keys,
                   ViewSettings& view, std::function<void(Action)> rest) {
  // The menu's items: their shortcuts from the bindings, again at each change of them, and whatever triggers
  // one (its shortcut or a click in the menu) presses its action.
  const std::vector<std::pair<QPointer<QAction>, Action>> items = {{splash.PM_1About, Action::kAbout},
                                                                   {splash.PM_3Readme, Action::kReadme},
                                                                   {splash.PM_4Whatsnew, Action::kWhatsNew},
                                                                   {splash.PM_6Manual, Action::kManual},
                                                                   {splash.PM_8Exit, Action::kExit}};
  auto show_shortcuts = [&controls, items] {
    for (const auto& [item, action] : items) {
      if (!item) continue;  // the menu has gone before the bindings
      const std::vector<const Binding*> shortcuts = controls.Inputs().InputsOf(action, Source::kMenuKey);
      item->setShortcut(shortcuts.empty() ? QKeySequence()
                                          : QKeySequence(KeyAndModifiers(shortcuts.front()->input)));
    }
  };
  show_shortcuts();
  controls.Inputs().SetChangeListener([show_shortcuts, &keys] {
    show_shortcuts();
    keys.BindingsChanged();
  });
  for (const auto& [item, action] : items) {
    QObject::connect(item, &QAction::triggered, &splash, [&controls, action = action] { controls.Press(action); });
  }
  controls.SetCommandHandler([&splash, &keys, &view, rest = std::move(rest)](Action action) {
    switch (action) {
      case Action::kPlay: splash.Puls_PlayClick(); return;
      case Action::kKeyList: keys.ShowInFront(); return;
      case Action::kAbout: splash.PM_1AboutClick(); return;
      case Action::kReadme: splash.PM_3ReadmeClick(); return;
      case Action::kWhatsNew: splash.PM_4WhatsnewClick(); return;
      case Action::kExit: splash.PM_8ExitClick(); return;
      default: break;
    }
    if (!view.Perform(action) && rest) rest(action);
  });
  splash.SetKeyHandler([&controls](int key, Qt::KeyboardModifiers modifiers, bool repeat) {
    return controls.KeyDown(kOnSplash, key, modifiers, repeat);
  });
  about.SetKeyHandler([&controls](int key, Qt::KeyboardModifiers modifiers, bool repeat) {
    return controls.KeyDown(kOnAbout, key, modifiers, repeat);
  });
}

std::function<void(Action)> ProgramCommands(SuspendedGame& suspended, DeviceWindow& device) {
  return [&suspended, &device](Action action) {
    if (action == Action::kSuspend) suspended.Toggle();
    if (action == Action::kSnapshot) TakeSnapshot(device);
  };
}

std::function<void(Action)> WithSettings(SettingsWindow& settings, std::function<void(Action)> rest) {
  return [&settings, rest = std::move(rest)](Action action) {
    if (action == Action::kSettings) {
      settings.ShowInFront();
    } else if (rest) {
      rest(action);
    }
  };
}

void ProgramNotices::ScreenShown(Schermata screen) { ReadOutTold(screen); }

void ProgramNotices::CuePlayed(Cue cue) {
  if (captions_) captions_->Heard(cue);
}

Program::Program(TimerBackend* timers)
    : timers_(timers ? timers : &qt_timers_),
      face_(FaceElements(), FaceElementCount()) {
  // A best score saved meanwhile by another running copy of the program is never undercut.
  store_.KeepLargest({kChiaveRecordA, kChiaveRecordP});
}

Program::~Program() = default;

bool Program::Start(StartWith start) {
  // Read by the application by now.
  ForgetPlatformChoice();
  DeviceAccessible::Install();
  // The player's own keys, before anything reads them.
  for (const std::string& line : RestoreBindings(store_, &controls_.Inputs()))
    std::fprintf(stderr, "Chompo Simulator: settings: %s\n", line.c_str());
  // The device window first: its layout and outline, then the game on its face.
  device_ = std::make_unique<DeviceWindow>(face_, controls_);
  host_.SetDialogParent(device_.get());
  // The clips come from the working folder first, then from wherever the program is installed.
  sound_.SetPathResolver([folders = DataFolders()](const std::string& name) {
    return QFile::encodeName(FindDataFile(folders, QFile::decodeName(name.c_str()))).toStdString();
  });
  Assemble_Device(face_, *timers_, sound_, host_, store_, notices_);
  FormCreate();
  if (host_.TerminateRequested()) return false;
  // The view settings as the player left them; the placement at Play centres the zoomed device.
  view_ = std::make_unique<ViewSettings>(*device_);
  view_->SetHandler(ViewSetting::kMute, [this](int muted) { sound_.SetMuted(muted == 1); });
  view_->SetHandler(ViewSetting::kVolume, [this](int step) { sound_.SetVolume(step); });
  captions_ = new CaptionStrip(*device_, SteadyClock());
  notices_.SetCaptions(captions_);
  view_->SetHandler(ViewSetting::kCaptions, [this](int on) { captions_->SetOn(on == 1); });
  view_->Restore(store_);
  // Beside the settings file (on Windows in the local application data folder), or nowhere when there is no
  // place for it (said on stderr): never the working folder.
  const QString files = UserFilesFolder(store_);
  const QString suspended_path = files.isEmpty() ? QString() : SuspendedGameIn(files);
  suspended_ = std::make_unique<SuspendedGame>(suspended_path, host_, [] { QCoreApplication::quit(); });
  if (!suspended_path.isEmpty()) RemoveStaleTemporaries(QFile::encodeName(suspended_path));
  if (QFileInfo::exists(suspended_->Path())) {
    std::fprintf(stderr, "Chompo Simulator: a suspended game waits in %s; F5 on the idle device resumes it\n",
                 qPrintable(QDir::toNativeSeparators(suspended_->Path())));
  }

  splash_ = std::make_unique<SplashWindow>();
  about_ = std::make_unique<AboutWindow>();
  key_list_ = std::make_unique<KeyListWindow>(controls_.Inputs());
  settings_window_ = std::make_unique<SettingsWindow>(*view_, controls_.Inputs(), store_, *device_);
  // A controller's button goes to the settings window while it waits for one to bind.
  gamepad_.SetButtonCatcher([this](int button) { return settings_window_->PadButtonPressed(button); });
  JoinWindows(*device_, *splash_, *about_);
  RouteCommands(controls_, *splash_, *about_, *key_list_, *view_,
                WithSettings(*settings_window_, ProgramCommands(*suspended_, *device_)));
  // The clips are read by the set-up; the audio libraries and the output come once the first window is on
  // screen (or at the first Play, should that come sooner). Without a usable device the program runs silently.
  auto after_first_paint = [this] {
    sound_.StartOutput(nullptr);
    // Controllers through the same library, once it is loaded; without one the program simply has no gamepad.
    // Their game input counts once the device is on the screen; their Start presses Play before.
    gamepad_.SetActiveWhile([this] { return device_->isVisible(); });
    gamepad_.Start(nullptr);
  };

  // The device stays unmapped until Play: window managers pull a window parked off the screen into view. It
  // waits where the placement starts from, so a screen of 600 pixels or less keeps this top.
  device_->move(-400, -3);
  if (start == StartWith::kClock) {
    // A desk clock: Play and TIME pressed the one way every input presses them, so the device is placed as Play
    // places it and the splash is never shown.
    RunAfterFirstPaint(*device_, std::move(after_first_paint));
    controls_.Press(Action::kPlay);
    controls_.Press(Action::kTime);
  } else {
    splash_->SetAfterFirstPaint(std::move(after_first_paint));
  }
  device_->FormActivate();
  return true;
}

}  // namespace chompo
