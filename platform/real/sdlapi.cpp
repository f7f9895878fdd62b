// SDL2 loaded with dlopen.
#include "sdlapi.h"

#include <dlfcn.h>

#include <mutex>

namespace chompo {

namespace {

template <typename F>
bool Resolve(void* library, const char* symbol, F* out, std::string* reason) {
  *out = reinterpret_cast<F>(dlsym(library, symbol));
  if (!*out) *reason = std::string("Missing ") + symbol + " in the SDL library";
  return *out != nullptr;
}

bool Load(SdlApi* api, std::string* reason) {
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!sdl) {
    *reason = dlerror();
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
         Resolve(sdl, "SDL_CloseAudioDevice", &api->CloseAudioDevice, reason);
}

}  // namespace

const SdlApi* LoadSdlApi(std::string* error) {
  static SdlApi api;
  static std::string reason;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    loaded = Load(&api, &reason);
    // SDL would otherwise take SIGINT and SIGTERM for an event queue nobody reads, and the program would not end.
    if (loaded) api.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  });
  if (!loaded && error) *error = reason;
  return loaded ? &api : nullptr;
}

}  // namespace chompo
