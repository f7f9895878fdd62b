// SDL2, loaded when sound is first needed rather than when the program starts.
#pragma once

#include <SDL.h>

#include <string>

namespace chompo {

// The few entry points the sound backend and the WAV reader use. Loading SDL (and the sound server, codec and display libraries
// it pulls in) costs start-up time and memory that the splash window should not wait for.
struct SdlApi {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  // The WAV reader, for the encodings our own does not decode.
  decltype(&SDL_RWFromConstMem) RWFromConstMem;
  decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
  decltype(&SDL_FreeWAV) FreeWAV;
};

// Loads the library once and for the program's life; later calls return the same table. nullptr, with the
// loader's reason in *error, when the library or one of the entry points is missing.
const SdlApi* LoadSdlApi(std::string* error);
// Another entry point of the same library, loading it first if need be (the gamepad uses SDL's game-controller
// support from it). nullptr, with the reason in *error, when the library or the entry point is missing.
void* ResolveSdl(const char* symbol, std::string* error);

}  // namespace chompo
