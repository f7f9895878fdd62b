// SDL2 loaded through QLibrary, which knows each platform's library names.
#include "sdlapi.h"

#include <QLibrary>
#include <QStringList>
#include <mutex>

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

// F is deduced from the field passed in, so the cast takes its signature from SDL's own header. A
// missing symbol leaves *out null and names itself in *reason.
template <typename F>
bool Resolve(QLibrary& library, const char* symbol, F* out, std::string* reason) {
  *out = reinterpret_cast<F>(library.resolve(symbol));
  if (!*out) *reason = std::string("Missing ") + symbol + " in the SDL library";
  return *out != nullptr;
}

// Stops at the first candidate that loads and then leaves *reason alone. If both fail, *reason
// holds both loader errors in the order tried, joined by "; ".
bool LoadLibrary(QLibrary& sdl, std::string* reason) {
  // The runtime's versioned name first (libSDL2-2.0.so.0, libSDL2-2.0.0.dylib), then the plain one (SDL2.dll,
  // libSDL2.dylib, or a development symlink).
  struct Candidate {
    const char* name;
    int version;  // -1: none
  };
  constexpr Candidate kCandidates[] = {{"SDL2-2.0", 0}, {"SDL2", -1}};
  QStringList tried;
  for (const Candidate& c : kCandidates) {
    if (c.version >= 0) sdl.setFileNameAndVersion(QString::fromLatin1(c.name), c.version);
    else sdl.setFileName(QString::fromLatin1(c.name));
    // Set before load(), because hints do not affect a library that is already loaded.
    sdl.setLoadHints(QLibrary::PreventUnloadHint);
    if (sdl.load()) return true;
    // Taken now, as the next round gives sdl another file name.
    tried << sdl.errorString();
  }
  *reason = tried.join(QStringLiteral("; ")).toStdString();
  return false;
}

bool Load(QLibrary& sdl, SdlApi* api, std::string* reason) {
  if (!LoadLibrary(sdl, reason)) return false;
  // The chain stops at the first missing symbol, so *reason names that one and the entries after
  // it are not looked up.
  const bool resolved =
      Resolve(sdl, "SDL_SetHint", &g_unguarded.SetHint, reason) &&
      Resolve(sdl, "SDL_SetHintWithPriority", &g_unguarded.SetHintWithPriority, reason) &&
      Resolve(sdl, "SDL_InitSubSystem", &g_unguarded.InitSubSystem, reason) &&
      Resolve(sdl, "SDL_QuitSubSystem", &g_unguarded.QuitSubSystem, reason) &&
      Resolve(sdl, "SDL_GetError", &api->GetError, reason) &&
      Resolve(sdl, "SDL_GetCurrentAudioDriver", &api->GetCurrentAudioDriver, reason) &&
      Resolve(sdl, "SDL_OpenAudioDevice", &api->OpenAudioDevice, reason) &&
      Resolve(sdl, "SDL_PauseAudioDevice", &api->PauseAudioDevice, reason) &&
      Resolve(sdl, "SDL_GetAudioDeviceStatus", &api->GetAudioDeviceStatus, reason) &&
      Resolve(sdl, "SDL_CloseAudioDevice", &api->CloseAudioDevice, reason) &&
      Resolve(sdl, "SDL_PumpEvents", &api->PumpEvents, reason) &&
      Resolve(sdl, "SDL_PeepEvents", &api->PeepEvents, reason) &&
      Resolve(sdl, "SDL_GameControllerOpen", &api->GameControllerOpen, reason) &&
      Resolve(sdl, "SDL_GameControllerClose", &api->GameControllerClose, reason) &&
      Resolve(sdl, "SDL_GameControllerGetJoystick", &api->GameControllerGetJoystick, reason) &&
      Resolve(sdl, "SDL_JoystickInstanceID", &api->JoystickInstanceID, reason) &&
      Resolve(sdl, "SDL_RWFromConstMem", &api->RWFromConstMem, reason) &&
      Resolve(sdl, "SDL_LoadWAV_RW", &api->LoadWAV_RW, reason) &&
      Resolve(sdl, "SDL_FreeWAV", &api->FreeWAV, reason);
  if (!resolved) return false;
  // The table gets the locking wrappers, while the library's own entries stay reachable only
  // through g_unguarded.
  api->SetHint = LockedSetHint;
  api->SetHintWithPriority = LockedSetHintWithPriority;
  api->InitSubSystem = LockedInitSubSystem;
  api->QuitSubSystem = LockedQuitSubSystem;
  return true;
}

}  // namespace

const SdlApi* LoadSdlApi(std::string* error) {
  static QLibrary sdl;  // never unloaded: the audio thread and SDL's own atexit work run on its code
  static SdlApi api;
  static std::string reason;
  static bool loaded = false;
  static std::once_flag once;
  // Threads arriving during the load wait here for its end, so the reads below need no lock. A
  // failed load counts as done too: later calls report the same reason without trying again. The
  // hint is set inside, before a caller can start a subsystem.
  std::call_once(once, [] {
    loaded = Load(sdl, &api, &reason);
    // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody reads, and the program would not end.
    if (loaded) api.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  });
  if (!loaded && error) *error = reason;
  return loaded ? &api : nullptr;
}

}  // namespace chompo
