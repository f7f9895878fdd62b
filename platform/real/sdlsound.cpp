// Sound channels mixed into SDL2's audio output, which is loaded at the first need and closed while silent.
#include "sdlsound.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "sdlapi.h"
#include "wavclip.h"

namespace chompo {

namespace {

static_assert(SdlSoundBackend::kRate == kClipRate, "the clips are decoded at the output's rate");

std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Set once the library is in; every SDL call comes after a successful load.
const SdlApi* g_sdl = nullptr;

}  // namespace

SdlSoundChannel::SdlSoundChannel(SdlSoundBackend& owner, const char* name) : owner_(owner), name_(name) {}

SdlSoundChannel::~SdlSoundChannel() { Close(); }

void SdlSoundChannel::SetFileName(const char* path) { std::snprintf(file_name_, sizeof file_name_, "%s", path); }

void SdlSoundChannel::SetError(const char* text) { std::snprintf(error_, sizeof error_, "%s", text); }

void SdlSoundChannel::Close() {
  std::vector<std::int16_t> old;
  {
    std::lock_guard lock(owner_.mutex_);
    playing_ = false;
    position_ = 0;
    old.swap(samples_);
  }
  open_ = false;
}

bool SdlSoundChannel::Open() {
  Close();
  std::vector<std::int16_t> clip;
  std::string reason;
  const std::string path = owner_.resolver_ ? owner_.resolver_(file_name_) : std::string(file_name_);
  if (!DecodeWavFile(path.c_str(), &clip, &reason)) {
    SetError(reason.c_str());
    return false;
  }
  clip.shrink_to_fit();
  {
    std::lock_guard lock(owner_.mutex_);
    samples_.swap(clip);
  }
  open_ = true;
  error_[0] = '\0';
  return true;
}

bool SdlSoundChannel::Playing() const {
  std::lock_guard lock(owner_.mutex_);
  return playing_;
}

bool SdlSoundChannel::Play() {
  if (!open_) {
    SetError("The device is not open.");
    return false;
  }
  if (!owner_.StartOutput(nullptr)) {
    SetError(owner_.failure_.c_str());
    return false;
  }
  {
    std::lock_guard lock(owner_.mutex_);
    if (playing_) return true;  // plays on, no restart
    // Measured only from silence: with another channel sounding the next buffer carries sound anyway.
    if (!owner_.AnyPlaying()) owner_.play_time_ns_.store(SteadyNanos(), std::memory_order_release);
    if (position_ >= samples_.size()) position_ = 0;  // at the end: from the beginning
    playing_ = true;
  }
  owner_.ScheduleIdleClose();
  return true;
}

bool SdlSoundChannel::Stop() {
  if (!open_) {
    SetError("The device is not open.");
    return false;
  }
  {
    // Once the lock is ours the audio thread takes no more of this clip; the position stays.
    std::lock_guard lock(owner_.mutex_);
    playing_ = false;
  }
  owner_.ScheduleIdleClose();
  return true;
}

SdlSoundBackend::SdlSoundBackend() : idle_timer_(std::make_unique<QTimer>()) {
  idle_timer_->setSingleShot(true);
  QObject::connect(idle_timer_.get(), &QTimer::timeout, [this] { IdleCheck(); });
}

SdlSoundBackend::~SdlSoundBackend() { Shutdown(); }

bool SdlSoundBackend::OpenDevice() {
  // No format changes allowed: SDL converts for the device, and the mix stays 16-bit mono like the clips.
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kChunkFrames;
  want.callback = &SdlSoundBackend::Fill;
  want.userdata = this;
  device_ = g_sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) return false;
  g_sdl->PauseAudioDevice(device_, 0);
  return true;
}

void SdlSoundBackend::JoinCloser() {
  if (closer_.joinable()) closer_.join();
}

void SdlSoundBackend::CloseDevice(bool in_background) {
  JoinCloser();
  if (device_ == 0) return;
  const std::uint32_t device = device_;
  device_ = 0;
  // Returns once the audio thread has ended; until then Fill may still run, under the lock as always.
  if (in_background) closer_ = std::thread([device] { g_sdl->CloseAudioDevice(device); });
  else g_sdl->CloseAudioDevice(device);
}

bool SdlSoundBackend::StartOutput(std::string* error) {
  if (device_ != 0) return true;
  JoinCloser();
  if (!failed_) {
    if (!sdl_ready_) {
      g_sdl = LoadSdlApi(&failure_);
      sdl_ready_ = g_sdl && g_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (g_sdl && !(sdl_ready_ && OpenDevice())) {
      // No device (or no such driver): run silently on the dummy driver. A plain hint loses to SDL_AUDIODRIVER.
      if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
      g_sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
      sdl_ready_ = g_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
      if (!(sdl_ready_ && OpenDevice())) failure_ = g_sdl->GetError();
    }
    if (device_ != 0) {
      const char* driver = g_sdl->GetCurrentAudioDriver();
      dummy_ = driver && std::strcmp(driver, "dummy") == 0;
      ScheduleIdleClose();
      return true;
    }
    failed_ = true;
    std::fprintf(stderr, "chompo: no sound: %s\n", failure_.c_str());
  }
  if (error) *error = failure_;
  return false;
}

void SdlSoundBackend::Shutdown() {
  idle_timer_->stop();
  CloseDevice(/*in_background=*/false);
  for (auto& c : channels_) c->Close();
  if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
  sdl_ready_ = false;
  failed_ = false;
  dummy_ = false;
}

SoundChannel* SdlSoundBackend::CreateChannel(const char* name) {
  auto channel = std::make_unique<SdlSoundChannel>(*this, name);
  std::lock_guard lock(mutex_);
  channels_.push_back(std::move(channel));
  return channels_.back().get();
}

void SdlSoundBackend::SetOutputProbe(OutputProbe probe, void* context) {
  std::lock_guard lock(mutex_);
  probe_ = probe;
  probe_context_ = context;
}

bool SdlSoundBackend::AnyPlaying() const {
  return std::any_of(channels_.begin(), channels_.end(), [](const auto& c) { return c->playing_; });
}

void SdlSoundBackend::ScheduleIdleClose() {
  if (device_ == 0) return;
  std::size_t longest = 0;
  {
    std::lock_guard lock(mutex_);
    for (const auto& c : channels_) {
      if (c->playing_) longest = std::max(longest, c->samples_.size() - c->position_);
    }
  }
  idle_timer_->start(static_cast<int>(longest * 1000 / kRate) + idle_close_ms_);
}

void SdlSoundBackend::IdleCheck() {
  bool sounding;
  {
    std::lock_guard lock(mutex_);
    sounding = AnyPlaying();
  }
  if (sounding) ScheduleIdleClose();
  else CloseDevice(/*in_background=*/true);
}

void SdlSoundBackend::Fill(void* self, std::uint8_t* stream, int length) {
  auto& backend = *static_cast<SdlSoundBackend*>(self);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int frames = length / static_cast<int>(sizeof(std::int16_t));
  std::lock_guard lock(backend.mutex_);
  constexpr int kBlock = 256;
  for (int done = 0; done < frames; done += kBlock) {
    const int n = std::min(kBlock, frames - done);
    std::int32_t sum[kBlock] = {};
    for (const auto& c : backend.channels_) {
      if (!c->playing_) continue;
      const std::size_t take = std::min<std::size_t>(n, c->samples_.size() - c->position_);
      const std::int16_t* clip = c->samples_.data() + c->position_;
      for (std::size_t i = 0; i < take; ++i) sum[i] += clip[i];
      c->position_ += take;
      if (c->position_ >= c->samples_.size()) c->playing_ = false;  // idle at the end
    }
    for (int i = 0; i < n; ++i) out[done + i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
  }

  const std::int64_t played = backend.play_time_ns_.load(std::memory_order_acquire);
  if (played >= 0 && std::any_of(out, out + frames, [](std::int16_t v) { return v != 0; })) {
    backend.last_latency_us_.store((SteadyNanos() - played) / 1000, std::memory_order_release);
    std::int64_t expected = played;  // a newer Play keeps its own mark
    backend.play_time_ns_.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
  }
  if (backend.probe_) backend.probe_(backend.probe_context_, out, frames);
}

}  // namespace chompo
