// Sound channels on SDL2_mixer.
#include "sdlsound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>

namespace chompo {

namespace {

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool OpenOutput() {
  // No format changes allowed: SDL converts for the device, and the mix buffer stays 16-bit stereo.
  return Mix_OpenAudioDevice(SdlSoundBackend::kRate, AUDIO_S16SYS, 2, SdlSoundBackend::kChunkFrames, nullptr, 0) ==
         0;
}

}  // namespace

SdlSoundChannel::SdlSoundChannel(SdlSoundBackend& owner, const char* name, int mixer_channel)
    : owner_(owner), name_(name), mixer_channel_(mixer_channel) {}

SdlSoundChannel::~SdlSoundChannel() { Close(); }

void SdlSoundChannel::SetFileName(const char* path) { std::snprintf(file_name_, sizeof file_name_, "%s", path); }

void SdlSoundChannel::SetError(const char* text) { std::snprintf(error_, sizeof error_, "%s", text); }

void SdlSoundChannel::Close() {
  if (!chunk_) return;
  Mix_HaltChannel(mixer_channel_);
  Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
  started_ = false;
}

bool SdlSoundChannel::Open() {
  Close();
  if (!owner_.open_) {
    SetError("The audio output is not open.");
    return false;
  }
  // Opening the file ourselves keeps SDL's "Couldn't open <path>" rather than the loader's NULL-source text.
  SDL_RWops* file = SDL_RWFromFile(file_name_, "rb");
  if (!file) {
    SetError(SDL_GetError());
    return false;
  }
  chunk_ = Mix_LoadWAV_RW(file, 1);
  if (!chunk_) {
    SetError(Mix_GetError());
    return false;
  }
  // A clip converted to the output format keeps the converter's whole working buffer, four times the file's
  // samples for a mono clip played in stereo: give back what lies beyond the converted clip.
  if (chunk_->allocated) {
    if (void* fitted = SDL_realloc(chunk_->abuf, chunk_->alen)) chunk_->abuf = static_cast<Uint8*>(fitted);
  }
  error_[0] = '\0';
  return true;
}

bool SdlSoundChannel::Playing() const {
  return chunk_ && Mix_Playing(mixer_channel_) && !Mix_Paused(mixer_channel_);
}

bool SdlSoundChannel::Play() {
  if (!chunk_) {
    SetError("The device is not open.");
    return false;
  }
  if (Playing()) return true;  // plays on, no restart
  owner_.NotePlay();
  // Mix_Playing stays 1 while paused: a paused channel still holds its place in the clip.
  if (started_ && Mix_Playing(mixer_channel_) && Mix_Paused(mixer_channel_)) {
    Mix_Resume(mixer_channel_);
    return true;
  }
  // Idle at the start after Open, or at the end of the clip: from the beginning. Playback errors are ignored.
  Mix_PlayChannel(mixer_channel_, chunk_, 0);
  started_ = true;
  return true;
}

bool SdlSoundChannel::Stop() {
  if (!chunk_) {
    SetError("The device is not open.");
    return false;
  }
  // Pause keeps the position; once Mix_Pause returns the mixer takes no more of this clip.
  if (Playing()) Mix_Pause(mixer_channel_);
  return true;
}

SdlSoundBackend::~SdlSoundBackend() { Shutdown(); }

bool SdlSoundBackend::Init(std::string* error) {
  if (open_) return true;
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenOutput();
  if (!ok) {
    // No device (or no such driver): run silently on the dummy driver. A plain hint loses to SDL_AUDIODRIVER.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && OpenOutput();
    if (!ok) {
      if (error) *error = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  dummy_ = driver && SDL_strcmp(driver, "dummy") == 0;
  Mix_AllocateChannels(static_cast<int>(channels_.size()));
  Mix_SetPostMix(&SdlSoundBackend::PostMix, this);
  open_ = true;
  return true;
}

void SdlSoundBackend::Shutdown() {
  if (!open_) return;
  for (auto& c : channels_) c->Close();
  Mix_SetPostMix(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
  dummy_ = false;
}

SoundChannel* SdlSoundBackend::CreateChannel(const char* name) {
  const int index = static_cast<int>(channels_.size());
  channels_.push_back(std::make_unique<SdlSoundChannel>(*this, name, index));
  if (open_) Mix_AllocateChannels(index + 1);
  return channels_.back().get();
}

void SdlSoundBackend::SetOutputProbe(OutputProbe probe, void* context) {
  // Taking the hook off waits for a running mix to end, so the audio thread never sees half a change.
  if (open_) Mix_SetPostMix(nullptr, nullptr);
  probe_ = probe;
  probe_context_ = context;
  if (open_) Mix_SetPostMix(&SdlSoundBackend::PostMix, this);
}

void SdlSoundBackend::NotePlay() {
  // Measured only from silence: with another channel sounding the next buffer carries sound anyway.
  for (const auto& c : channels_) {
    if (c->Playing()) return;
  }
  play_time_ns_.store(SteadyNanos(), std::memory_order_release);
}

void SdlSoundBackend::PostMix(void* self, std::uint8_t* stream, int length) {
  auto& backend = *static_cast<SdlSoundBackend*>(self);
  const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
  const int count = length / static_cast<int>(sizeof(std::int16_t));
  const std::int64_t played = backend.play_time_ns_.load(std::memory_order_acquire);
  if (played >= 0) {
    for (int i = 0; i < count; ++i) {
      if (samples[i] != 0) {
        backend.last_latency_us_.store((SteadyNanos() - played) / 1000, std::memory_order_release);
        std::int64_t expected = played;  // a newer Play keeps its own mark
        backend.play_time_ns_.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
        break;
      }
    }
  }
  if (backend.probe_) backend.probe_(backend.probe_context_, samples, count / 2);
}

}  // namespace chompo
