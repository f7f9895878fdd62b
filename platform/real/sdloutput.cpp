// SDL2's audio device, its subsystem started on the driver asked for, and ALSA's own complaints silenced.
#include "sdloutput.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "runtimelibrary.h"
#include "sdlapi.h"

namespace chompo {

namespace {

// The ALSA library prints its own errors on stderr, eight lines each time SDL probes a machine without a sound
// card, and nobody can act on them: our own line says there is no sound. Silenced in the copy SDL loads (the
// same one, loaded once per process), before SDL first reaches it.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    static RuntimeLibrary alsa("ALSA");  // kept: our handler stays set for the process's life
    std::string reason;
    if (!alsa.Load({{"asound", 2}}, &reason)) return;  // no ALSA, nothing to silence
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    SetHandler set = nullptr;
    if (alsa.Resolve("snd_lib_error_set_handler", &set, &reason)) set(&IgnoreAlsaError);
  });
}

}  // namespace

SdlOutput::~SdlOutput() { Stop(); }

bool SdlOutput::Open(std::string* error) {
  Close();
  const SdlApi* sdl = LoadSdlApi(error);
  if (!sdl) return false;
  const bool chosen = driver_ == Driver::Chosen;
  // A fallback had forced the dummy driver: the user's choice, or SDL's order, needs a fresh start.
  if (chosen && started_ && started_driver_ == Driver::Dummy) Stop();
  if (!started_) {
    if (chosen) {
      QuietAlsa();
      sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, std::getenv("SDL_AUDIODRIVER"), SDL_HINT_OVERRIDE);
    } else {
      // A plain hint loses to SDL_AUDIODRIVER.
      sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    started_ = sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
    started_driver_ = driver_;
  }
  if (started_) {
    // No format changes allowed: SDL converts for the device, and the mix stays 16-bit mono like the clips.
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kChunkFrames;
    want.callback = &SdlOutput::Pull;
    want.userdata = this;
    device_ = sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ != 0) {
      const char* name = sdl->GetCurrentAudioDriver();
      silent_ = name && std::strcmp(name, "dummy") == 0;
      sdl->PauseAudioDevice(device_, 0);
      return true;
    }
  }
  if (error) *error = sdl->GetError();
  // A real driver that failed is not kept: the next try probes afresh.
  if (chosen) Stop();
  return false;
}

void SdlOutput::Close() {
  // Returns once the audio thread has ended.
  if (device_ != 0) LoadSdlApi(nullptr)->CloseAudioDevice(device_);
  device_ = 0;
}

void SdlOutput::Stop() {
  Close();
  if (started_) LoadSdlApi(nullptr)->QuitSubSystem(SDL_INIT_AUDIO);
  started_ = false;
}

bool SdlOutput::Lost() const {
  return device_ != 0 && LoadSdlApi(nullptr)->GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void SdlOutput::Pull(void* self, std::uint8_t* stream, int length) {
  auto& out = *static_cast<SdlOutput*>(self);
  out.pull_(out.user_, reinterpret_cast<std::int16_t*>(stream), length / static_cast<int>(sizeof(std::int16_t)));
}

}  // namespace chompo
