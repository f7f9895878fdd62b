// SDL2, loaded when sound or a controller first needs it rather than when the program starts.
#pragma once

#include <SDL.h>

#include <string>

namespace chompo {

// The entry points the program uses (the sound's, the WAV reader's and the controllers') from one copy of the
// library. Loading SDL (and the sound server, codec and display libraries it pulls in) costs start-up time and
// memory that the splash window should not wait for.
//
// SDL guards neither its hints nor the use counts its subsystems share (audio and controllers both hold the
// event subsystem), while a sound job restarts audio on a thread of its own: the four entries that change them
// take one lock, held across the call.
struct SdlApi {
  decltype(&SDL_SetHint) SetHint;                          // under the lock
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority;  // under the lock
  decltype(&SDL_InitSubSystem) InitSubSystem;              // under the lock
  decltype(&SDL_QuitSubSystem) QuitSubSystem;              // under the lock
  decltype(&SDL_GetError) GetError;

  // Sound.
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;

  // Controllers.
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_PeepEvents) PeepEvents;
  decltype(&SDL_GameControllerOpen) GameControllerOpen;
  decltype(&SDL_GameControllerClose) GameControllerClose;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID;

  // The WAV reader, for the encodings our own does not decode.
  decltype(&SDL_RWFromConstMem) RWFromConstMem;
  decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
  decltype(&SDL_FreeWAV) FreeWAV;
};

// Loads the library once, from whichever thread asks first, for the program's life; later calls return the
// same table. nullptr, with the loader's reason in *error, when the library or one of the entry points is
// missing.
const SdlApi* LoadSdlApi(std::string* error);

}  // namespace chompo
