// Sound channels mixed into SDL2's audio output, which is loaded at the first need, closed while silent and
// brought back by itself when the sound server goes away and returns.
#include "sdlsound.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sdlapi.h"
#include "wavclip.h"

namespace chompo {

namespace {

static_assert(SdlSoundBackend::kRate == kClipRate, "the clips are decoded at the output's rate");

// Set once the library is in; every SDL call comes after a successful load.
const SdlApi* g_sdl = nullptr;

}  // namespace

std::int16_t SoftLimit(std::int32_t sum) {
  if (sum >= -kMixKnee && sum <= kMixKnee) return static_cast<std::int16_t>(sum);
  // tanh has slope 1 at the knee, so the bend starts without a corner, and it never reaches 1.
  const double range = kMixCeiling - kMixKnee;
  const double over = (std::abs(static_cast<double>(sum)) - kMixKnee) / range;
  const int bent = std::min(kMixCeiling - 1, kMixKnee + static_cast<int>(std::lround(range * std::tanh(over))));
  return static_cast<std::int16_t>(sum < 0 ? -bent : bent);
}

void MixVoices(std::span<Voice* const> voices, std::span<std::int16_t> out) {
  constexpr std::size_t kBlock = 256;
  for (std::size_t done = 0; done < out.size(); done += kBlock) {
    const std::size_t n = std::min(kBlock, out.size() - done);
    std::int32_t sum[kBlock] = {};
    for (Voice* v : voices) {
      if (!v->playing) continue;
      const std::size_t take = std::min(n, v->samples.size() - v->position);
      const std::int16_t* clip = v->samples.data() + v->position;
      for (std::size_t i = 0; i < take; ++i) sum[i] += clip[i];
      v->position += take;
      if (v->position >= v->samples.size()) v->playing = false;  // idle at the end
    }
    for (std::size_t i = 0; i < n; ++i) out[done + i] = SoftLimit(sum[i]);
  }
}

SdlSoundChannel::SdlSoundChannel(SdlSoundBackend& owner, const char* name) : owner_(owner), name_(name) {}

SdlSoundChannel::~SdlSoundChannel() { Close(); }

void SdlSoundChannel::SetFileName(const char* path) { std::snprintf(file_name_, sizeof file_name_, "%s", path); }

void SdlSoundChannel::SetError(const char* text) { std::snprintf(error_, sizeof error_, "%s", text); }

void SdlSoundChannel::Close() {
  std::vector<std::int16_t> old;
  {
    std::lock_guard lock(owner_.mutex_);
    voice_.playing = false;
    voice_.position = 0;
    old.swap(voice_.samples);
  }
  open_ = false;
}

bool SdlSoundChannel::Open() {
  Close();
  std::vector<std::int16_t> clip;
  std::string reason;
  const std::string path = owner_.resolver_ ? owner_.resolver_(file_name_) : std::string(file_name_);
  if (!DecodeWavFile(path.c_str(), &clip, &reason)) {
    // The game shows its own message, if any; the file and the cause are for whoever reads the terminal.
    std::fprintf(stderr, "chompo: %s\n", reason.c_str());
    SetError(reason.c_str());
    return false;
  }
  {
    std::lock_guard lock(owner_.mutex_);
    voice_.samples.swap(clip);
  }
  open_ = true;
  error_[0] = '\0';
  return true;
}

bool SdlSoundChannel::Playing() const {
  std::lock_guard lock(owner_.mutex_);
  return voice_.playing;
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
    if (voice_.playing) return true;  // plays on, no restart
    if (voice_.position >= voice_.samples.size()) voice_.position = 0;  // at the end: from the beginning
    voice_.playing = true;
  }
  owner_.AfterPlayOrStop();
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
    voice_.playing = false;
  }
  owner_.AfterPlayOrStop();
  return true;
}

SdlSoundBackend::SdlSoundBackend() : watch_(std::make_unique<QTimer>()) {
  watch_->setInterval(kWatchMs);
  QObject::connect(watch_.get(), &QTimer::timeout, [this] { Watch(); });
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
  const std::uint32_t device = g_sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return false;
  const char* driver = g_sdl->GetCurrentAudioDriver();
  dummy_ = driver && std::strcmp(driver, "dummy") == 0;
  device_ = device;
  g_sdl->PauseAudioDevice(device, 0);
  return true;
}

bool SdlSoundBackend::OpenOutput(bool try_real) {
  if (!g_sdl) {
    g_sdl = LoadSdlApi(&failure_);
    if (!g_sdl) return false;
  }
  if (try_real) {
    if (sdl_ready_ && fallback_) {
      g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
      sdl_ready_ = false;
    }
    if (!sdl_ready_) {
      // The user's choice of driver, or SDL's own order: a fallback had forced the dummy driver over both.
      g_sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, std::getenv("SDL_AUDIODRIVER"), SDL_HINT_OVERRIDE);
      sdl_ready_ = g_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
      fallback_ = false;
    }
    if (sdl_ready_ && OpenDevice()) {
      if (real_failures_ > 0) std::fprintf(stderr, "chompo: sound output is back\n");
      real_failures_ = 0;
      return true;
    }
    failure_ = g_sdl->GetError();
    if (real_failures_ == 0) {
      std::fprintf(stderr, "chompo: no sound output (%s): running silently, trying again now and then\n",
                   failure_.c_str());
    }
    ++real_failures_;
    const int wait = std::min(kLongestRetryMs, kFirstRetryMs << std::min(real_failures_ - 1, 8));
    next_real_try_ = Clock::now() + std::chrono::milliseconds(wait);
    if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    sdl_ready_ = false;
  }
  if (!sdl_ready_) {
    // A plain hint loses to SDL_AUDIODRIVER.
    g_sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    sdl_ready_ = g_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
    fallback_ = true;
  }
  if (sdl_ready_ && OpenDevice()) return true;
  failure_ = g_sdl->GetError();
  return false;
}

void SdlSoundBackend::CloseDevice() {
  const std::uint32_t device = device_.exchange(0);
  dummy_ = false;
  // Returns once the audio thread has ended; until then Fill may still run, under the lock as always.
  if (device != 0) g_sdl->CloseAudioDevice(device);
}

bool SdlSoundBackend::DeviceLost() const {
  const std::uint32_t device = device_.load();
  // SDL stops a device whose server connection or hardware went away; it never starts again by itself.
  return device != 0 && g_sdl->GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

void SdlSoundBackend::Launch(Job job) {
  WaitJob();
  job_ = job;
  job_done_ = false;
  job_thread_ = std::thread([this, job] {
    CloseDevice();
    if (job == Job::Reopen) {
      // A lost server leaves SDL's connection dead: only a fresh start of the subsystem reaches the new one.
      if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
      sdl_ready_ = false;
      OpenOutput(/*try_real=*/true);
    }
    job_done_ = true;
  });
  if (!watch_->isActive()) watch_->start();
}

bool SdlSoundBackend::JobRunning() {
  if (job_thread_.joinable() && job_done_) WaitJob();
  return job_thread_.joinable();
}

void SdlSoundBackend::WaitJob() {
  if (job_thread_.joinable()) job_thread_.join();
  job_ = Job::None;
}

bool SdlSoundBackend::StartOutput(std::string* error) {
  if (failed_) {
    if (error) *error = failure_;
    return false;
  }
  // A reopen under way brings the sound with it; a close under way is waited for.
  if (job_ == Job::Reopen && JobRunning()) return true;
  WaitJob();
  if (device_ != 0) return true;
  // Opened here on the caller's thread, as the game wants sound now; a real output that failed last time is
  // retried in the background instead, once due.
  if (!OpenOutput(/*try_real=*/real_failures_ == 0)) {
    failed_ = true;
    std::fprintf(stderr, "chompo: no sound: %s\n", failure_.c_str());
    if (error) *error = failure_;
    return false;
  }
  silent_since_ = Clock::now();
  watch_->start();
  return true;
}

void SdlSoundBackend::Shutdown() {
  watch_->stop();
  WaitJob();
  if (g_sdl) CloseDevice();
  for (auto& c : channels_) c->Close();
  if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
  sdl_ready_ = false;
  fallback_ = false;
  real_failures_ = 0;
  next_real_try_ = {};
  failed_ = false;
}

SoundChannel* SdlSoundBackend::CreateChannel(const char* name) {
  auto channel = std::make_unique<SdlSoundChannel>(*this, name);
  std::lock_guard lock(mutex_);
  voices_.push_back(&channel->voice_);
  channels_.push_back(std::move(channel));
  return channels_.back().get();
}

void SdlSoundBackend::SetOutputObserver(SoundOutputObserver* observer) {
  std::lock_guard lock(observer_mutex_);  // returns once no call to the old one is under way
  observer_ = observer;
}

bool SdlSoundBackend::AnyPlaying() const {
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice* v) { return v->playing; });
}

void SdlSoundBackend::AfterPlayOrStop() {
  silent_since_ = Clock::now();
  if (JobRunning() || device_ == 0) return;
  if (!watch_->isActive()) watch_->start();
  // Sound wanted now: a lost stream or a due retry of the real output need not wait for the next watch.
  WatchOutput();
}

void SdlSoundBackend::Watch() {
  if (JobRunning()) return;
  if (device_ == 0) {
    watch_->stop();
    return;
  }
  WatchOutput();
}

void SdlSoundBackend::WatchOutput() {
  bool sounding;
  {
    std::lock_guard lock(mutex_);
    sounding = AnyPlaying();
  }
  const Clock::time_point now = Clock::now();
  if (sounding) silent_since_ = now;
  if (DeviceLost()) {
    next_real_try_ = now;
    Launch(sounding ? Job::Reopen : Job::Close);
  } else if (sounding && fallback_ && now >= next_real_try_) {
    Launch(Job::Reopen);
  } else if (!sounding && now - silent_since_ >= std::chrono::milliseconds(idle_close_ms_)) {
    Launch(Job::Close);
  }
}

void SdlSoundBackend::Fill(void* self, std::uint8_t* stream, int length) {
  auto& backend = *static_cast<SdlSoundBackend*>(self);
  const std::span<std::int16_t> out(reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(length) / sizeof(std::int16_t));
  {
    std::lock_guard lock(backend.mutex_);
    MixVoices(backend.voices_, out);
    if (backend.muted_.load(std::memory_order_relaxed)) std::fill(out.begin(), out.end(), std::int16_t{0});
  }
  // Outside the voices' lock: an observer that takes its time holds back only the output, never the game.
  std::lock_guard lock(backend.observer_mutex_);
  if (backend.observer_) backend.observer_->Mixed(out.data(), static_cast<int>(out.size()));
}

}  // namespace chompo
