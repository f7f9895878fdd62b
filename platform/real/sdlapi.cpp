// SDL2 loaded at run time, its hint and subsystem entries behind one lock.
#include "sdlapi.h"

#include <mutex>

#include "runtimelibrary.h"

namespace chompo {

namespace {

// The library's own entries behind the locked ones of the table.
struct Unguarded {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
};
// Load fills these before LoadSdlApi hands out the table, so the Locked functions call through
// them without a null check.
Unguarded g_unguarded;
// One mutex for all four entries, since starting a subsystem also reads hints. It is not
// recursive: code that SDL runs inside one of these calls, such as a hint callback, must not call
// another of the four through the table.
std::mutex g_state_lock;

SDL_bool LockedSetHint(const char* name, const char* value) {
  std::lock_guard lock(g_state_lock);
  return g_unguarded.SetHint(name, value);
}
SDL_bool LockedSetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  std::lock_guard lock(g_state_lock);
  return g_unguarded.SetHintWithPriority(name, value, priority);
}
// The lock is held until SDL returns, so a start that probes slow drivers keeps the other three
// entries waiting on other threads.
int LockedInitSubSystem(Uint32 flags) {
  std::lock_guard lock(g_state_lock);
  return g_unguarded.InitSubSystem(flags);
}
void LockedQuitSubSystem(Uint32 flags) {
  std::lock_guard lock(g_state_lock);
  g_unguarded.QuitSubSystem(flags);
}

bool Load(SdlApi* api, std::string* reason) {
  static RuntimeLibrary sdl("SDL");
  // The runtime's versioned name first (libSDL2-2.0.so.0, libSDL2-2.0.0.dylib), then the plain one (SDL2.dll,
  // libSDL2.dylib, or a development symlink).
  if (!sdl.Load({{"SDL2-2.0", 0}, {"SDL2", -1}}, reason)) return false;
  const bool resolved =
      sdl.Resolve("SDL_SetHint", &g_unguarded.SetHint, reason) &&
      sdl.Resolve("SDL_SetHintWithPriority", &g_unguarded.SetHintWithPriority, reason) &&
      sdl.Resolve("SDL_InitSubSystem", &g_unguarded.InitSubSystem, reason) &&
      sdl.Resolve("SDL_QuitSubSystem", &g_unguarded.QuitSubSystem, reason) &&
      sdl.Resolve("SDL_GetError", &api->GetError, reason) &&
      sdl.Resolve("SDL_GetCurrentAudioDriver", &api->GetCurrentAudioDriver, reason) &&
      sdl.Resolve("SDL_OpenAudioDevice", &api->OpenAudioDevice, reason) &&
      sdl.Resolve("SDL_PauseAudioDevice", &api->PauseAudioDevice, reason) &&
      sdl.Resolve("SDL_GetAudioDeviceStatus", &api->GetAudioDeviceStatus, reason) &&
      sdl.Resolve("SDL_CloseAudioDevice", &api->CloseAudioDevice, reason) &&
      sdl.Resolve("SDL_PumpEvents", &api->PumpEvents, reason) &&
      sdl.Resolve("SDL_PeepEvents", &api->PeepEvents, reason) &&
      sdl.Resolve("SDL_GameControllerOpen", &api->GameControllerOpen, reason) &&
      sdl.Resolve("SDL_GameControllerClose", &api->GameControllerClose, reason) &&
      sdl.Resolve("SDL_GameControllerGetJoystick", &api->GameControllerGetJoystick, reason) &&
      sdl.Resolve("SDL_JoystickInstanceID", &api->JoystickInstanceID, reason) &&
      sdl.Resolve("SDL_RWFromConstMem", &api->RWFromConstMem, reason) &&
      sdl.Resolve("SDL_LoadWAV_RW", &api->LoadWAV_RW, reason) &&
      sdl.Resolve("SDL_FreeWAV", &api->FreeWAV, reason);
  if (!resolved) return false;
  api->SetHint = LockedSetHint;
  api->SetHintWithPriority = LockedSetHintWithPriority;
  api->InitSubSystem = LockedInitSubSystem;
  api->QuitSubSystem = LockedQuitSubSystem;
  // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody reads, and the program would not end.
  api->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return true;
}

}  // namespace

const SdlApi* LoadSdlApi(std::string* error) { return LoadOnce<SdlApi, Load>(error); }

}  // namespace chompo
