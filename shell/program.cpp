// The program's start-up: the backends, the device window with the game on it, the splash and About windows.
#include "program.h"

#include <SDL.h>

#include <string>

#include "game.h"

namespace chompo {

Program::Program(TimerBackend* timers)
    : timers_(timers ? timers : &qt_timers_), face_(FaceElements(), FaceElementCount()) {}

Program::~Program() = default;

bool Program::Start() {
  // With no usable audio device the backend falls back to silence; should even that fail, the channels do not
  // open and the game's set-up reports the missing sound folder as it would.
  // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody reads, and the program would not end.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string sound_error;
  sound_.Init(&sound_error);

  // The device window first: its layout and outline, then the game on its face.
  device_ = std::make_unique<DeviceWindow>(face_);
  host_.SetDialogParent(device_.get());
  Assemble_Device(face_, *timers_, sound_, host_, store_);
  FormCreate();
  if (host_.TerminateRequested()) return false;

  splash_ = std::make_unique<SplashWindow>(device_.get());
  about_ = std::make_unique<AboutWindow>();
  splash_->SetAbout(about_.get());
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
