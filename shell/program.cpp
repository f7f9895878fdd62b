// The program's start-up: the backends, the device window with the game on it, the splash and About windows.
#include "program.h"

#include <QFile>

#include "datafolders.h"
#include "game.h"

namespace chompo {

Program::Program(TimerBackend* timers)
    : timers_(timers ? timers : &qt_timers_), face_(FaceElements(), FaceElementCount()) {}

Program::~Program() = default;

bool Program::Start() {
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

  splash_ = std::make_unique<SplashWindow>(device_.get());
  about_ = std::make_unique<AboutWindow>();
  splash_->SetAbout(about_.get());
  // The clips are read by the set-up; the audio libraries and the output come once the splash is on screen
  // (or at the first Play, should that come sooner). Without a usable device the program runs silently.
  splash_->SetAfterFirstPaint([this] { sound_.StartOutput(nullptr); });
  device_->SetSplash(splash_.get());

  if (DeviceWindow::ProgramPlacesWindows()) {
    // Off the screen until Play; its first activation brings up the splash.
    device_->move(-400, -3);
    device_->show();
    device_->activateWindow();
  } else {
    // The window system would put the device where the user sees it: keep it unmapped until Play instead.
    device_->FormActivate();
  }
  return true;
}

}  // namespace chompo
