// SDL2 loaded through QLibrary, which knows each platform's library names.
#include "sdlapi.h"

#include <QLibrary>
#include <QStringList>
#include <mutex>

namespace chompo {

namespace {

template <typename F>
bool Resolve(QLibrary& library, const char* symbol, F* out, std::string* reason) {
  *out = reinterpret_cast<F>(library.resolve(symbol));
  if (!*out) *reason = std::string("Missing ") + symbol + " in the SDL library";
  return *out != nullptr;
}

bool Load(QLibrary& sdl, SdlApi* api, std::string* reason) {
  // The runtime's versioned name first (libSDL2-2.0.so.0, libSDL2-2.0.0.dylib), then the plain one (SDL2.dll,
  // libSDL2.dylib, or a development symlink).
  struct Candidate {
    const char* name;
    int version;  // -1: none
  };
  constexpr Candidate kCandidates[] = {{"SDL2-2.0", 0}, {"SDL2", -1}};
  QStringList tried;
  bool loaded = false;
  for (const Candidate& c : kCandidates) {
    if (c.version >= 0) sdl.setFileNameAndVersion(QString::fromLatin1(c.name), c.version);
    else sdl.setFileName(QString::fromLatin1(c.name));
    sdl.setLoadHints(QLibrary::PreventUnloadHint);
    loaded = sdl.load();
    if (loaded) break;
    tried << sdl.errorString();
  }
  if (!loaded) {
    *reason = tried.join(QStringLiteral("; ")).toStdString();
    return false;
  }
  return Resolve(sdl, "SDL_SetHint", &api->SetHint, reason) &&
         Resolve(sdl, "SDL_SetHintWithPriority", &api->SetHintWithPriority, reason) &&
         Resolve(sdl, "SDL_InitSubSystem", &api->InitSubSystem, reason) &&
         Resolve(sdl, "SDL_QuitSubSystem", &api->QuitSubSystem, reason) &&
         Resolve(sdl, "SDL_GetError", &api->GetError, reason) &&
         Resolve(sdl, "SDL_GetCurrentAudioDriver", &api->GetCurrentAudioDriver, reason) &&
         Resolve(sdl, "SDL_OpenAudioDevice", &api->OpenAudioDevice, reason) &&
         Resolve(sdl, "SDL_PauseAudioDevice", &api->PauseAudioDevice, reason) &&
         Resolve(sdl, "SDL_GetAudioDeviceStatus", &api->GetAudioDeviceStatus, reason) &&
         Resolve(sdl, "SDL_CloseAudioDevice", &api->CloseAudioDevice, reason) &&
         Resolve(sdl, "SDL_RWFromConstMem", &api->RWFromConstMem, reason) &&
         Resolve(sdl, "SDL_LoadWAV_RW", &api->LoadWAV_RW, reason) &&
         Resolve(sdl, "SDL_FreeWAV", &api->FreeWAV, reason);
}

}  // namespace

namespace {

QLibrary& Library() {
  static QLibrary sdl;  // never unloaded: the audio thread and SDL's own atexit work run on its code
  return sdl;
}

}  // namespace

const SdlApi* LoadSdlApi(std::string* error) {
  static SdlApi api;
  static std::string reason;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    loaded = Load(Library(), &api, &reason);
    // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody reads, and the program would not end.
    if (loaded) api.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  });
  if (!loaded && error) *error = reason;
  return loaded ? &api : nullptr;
}

void* ResolveSdl(const char* symbol, std::string* error) {
  if (!LoadSdlApi(error)) return nullptr;
  void* entry = reinterpret_cast<void*>(Library().resolve(symbol));
  if (!entry && error) *error = std::string("Missing ") + symbol + " in the SDL library";
  return entry;
}

}  // namespace chompo
