// The program's start-up: the backends, the device window with the game on it, the splash and About windows.
#include "program.h"

#include <QByteArray>
#include <QFile>

#include "datafolders.h"
#include "game.h"

namespace chompo {

namespace {

bool g_chose_platform = false;  // QT_QPA_PLATFORM was set here, not by the user

}  // namespace

void PreferXWayland() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                       qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
  if (!wayland || qEnvironmentVariableIsEmpty("DISPLAY")) return;
  // A Wayland client may neither place its windows nor keep its splash's title bar free of buttons; the X
  // server of the session may. Native Wayland stays the fallback should that server not answer.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb;wayland"));
  g_chose_platform = true;
}

Program::Program(TimerBackend* timers)
    : timers_(timers ? timers : &qt_timers_), face_(FaceElements(), FaceElementCount()) {
  // A best score saved meanwhile by another running copy of the program is never undercut.
  store_.KeepLargest({kChiaveRecordA, kChiaveRecordP});
}

Program::~Program() = default;

bool Program::Start() {
  // Read by the application by now; the programs the menu opens choose their own window system.
  if (g_chose_platform) {
    qunsetenv("QT_QPA_PLATFORM");
    g_chose_platform = false;
  }
  // The device window first: its layout and outline, then the game on its face.
  device_ = std::make_unique<DeviceWindow>(face_);
  host_.SetDialogParent(device_.get());
  // The clips come from the working folder first, then from wherever the program is installed.
  sound_.SetPathResolver([folders = DataFolders()](const std::string& name) {
    return QFile::encodeName(FindDataFile(folders, QFile::decodeName(name.c_str()))).toStdString();
  });
  Assemble_Device(face_, *timers_, sound_, host_, store_);
  FormCreate();
  if (host_.TerminateRequested()) return false;
  // Zoom, always-on-top and mute as the player left them; the placement at Play centres the zoomed device.
  device_->SetMuteHandler([this](bool muted) { sound_.SetMuted(muted); });
  device_->RestoreView(store_);

  splash_ = std::make_unique<SplashWindow>(device_.get());
  about_ = std::make_unique<AboutWindow>();
  splash_->SetAbout(about_.get());
  // The clips are read by the set-up; the audio libraries and the output come once the splash is on screen
  // (or at the first Play, should that come sooner). Without a usable device the program runs silently.
  splash_->SetAfterFirstPaint([this] {
    sound_.StartOutput(nullptr);
    // Controllers through the same library, once it is loaded; without one the program simply has no gamepad.
    gamepad_.SetActiveWhile([this] { return device_->isVisible(); });
    gamepad_.Start(nullptr);
  });
  device_->SetSplash(splash_.get());

  // The device stays unmapped until Play: window managers pull a window parked off the screen into view. It
  // waits where the placement starts from, so a screen of 600 pixels or less keeps this top.
  device_->move(-400, -3);
  device_->FormActivate();
  return true;
}

}  // namespace chompo
