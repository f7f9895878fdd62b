// Sound channels mixed into our own stream to the sound server or into SDL2's audio output, each loaded at the
// first need, closed while silent and brought back by itself when the sound server goes away and returns.
#include "sdlsound.h"

#include <QLibrary>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sdlapi.h"
#include "wavclip.h"

namespace chompo {

namespace {

static_assert(SdlSoundBackend::kRate == kClipRate, "the clips are decoded at the output's rate");

// Set once the library is in; every SDL call comes after a successful load.
const SdlApi* g_sdl = nullptr;

// The ALSA library prints its own errors on stderr, eight lines each time SDL probes a machine without a sound
// card, and nobody can act on them: our own line says there is no sound. Silenced in the copy SDL loads (the
// same one, loaded once per process), before SDL first reaches it.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    static QLibrary alsa;
    alsa.setFileNameAndVersion(QStringLiteral("asound"), 2);
    alsa.setLoadHints(QLibrary::PreventUnloadHint);  // our handler stays set for the process's life
    if (!alsa.load()) return;  // no ALSA, nothing to silence
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(alsa.resolve("snd_lib_error_set_handler"))) set(&IgnoreAlsaError);
  });
}

}  // namespace

SdlSoundChannel::SdlSoundChannel(SdlSoundBackend& owner, const char* name) : owner_(owner), name_(name) {}

SdlSoundChannel::~SdlSoundChannel() { Close(); }

void SdlSoundChannel::SetFileName(const char* path) { file_name_ = path ? path : ""; }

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

bool SdlSoundBackend::OpenServer() {
  std::string reason;
  if (!server_.Open(server_buffer_, kServerTimeoutMs, &reason)) {
    failure_ = reason;
    return false;
  }
  return true;
}

bool SdlSoundBackend::OpenSdl(bool real) {
  if (!g_sdl) {
    std::string reason;
    g_sdl = LoadSdlApi(&reason);
    if (!g_sdl) {
      failure_ = failure_.empty() ? reason : failure_ + "; " + reason;
      return false;
    }
  }
  if (real && sdl_ready_ && fallback_) {
    g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    sdl_ready_ = false;
  }
  if (!sdl_ready_) {
    if (real) {
      // The user's choice of driver, or SDL's own order: a fallback had forced the dummy driver over both.
      QuietAlsa();
      g_sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, std::getenv("SDL_AUDIODRIVER"), SDL_HINT_OVERRIDE);
    } else {
      // A plain hint loses to SDL_AUDIODRIVER.
      g_sdl->SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    sdl_ready_ = g_sdl->InitSubSystem(SDL_INIT_AUDIO) == 0;
    fallback_ = !real;
  }
  if (sdl_ready_) {
    // No format changes allowed: SDL converts for the device, and the mix stays 16-bit mono like the clips.
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kChunkFrames;
    want.callback = &SdlSoundBackend::FillSdl;
    want.userdata = this;
    device_ = g_sdl->OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ != 0) {
      const char* driver = g_sdl->GetCurrentAudioDriver();
      output_ = driver && std::strcmp(driver, "dummy") == 0 ? Output::Dummy : Output::Sdl;
      g_sdl->PauseAudioDevice(device_, 0);
      return true;
    }
  }
  const std::string reason = g_sdl->GetError();
  failure_ = failure_.empty() ? reason : failure_ + "; " + reason;
  if (real && sdl_ready_) {
    g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
    sdl_ready_ = false;
  }
  return false;
}

void SdlSoundBackend::RealFailed() {
  if (real_failures_ == 0) {
    std::fprintf(stderr, "chompo: no sound output (%s): running silently, trying again now and then\n",
                 failure_.c_str());
  }
  ++real_failures_;
  // Where something has played, it is expected back soon; elsewhere every attempt probes every driver.
  const int wait = server_worked_ || sdl_worked_
                       ? kRetryMs
                       : std::min(kLongestRetryMs, kRetryMs << std::min(real_failures_, 5));
  next_real_try_ = Clock::now() + std::chrono::milliseconds(wait);
}

void SdlSoundBackend::RealBack() {
  if (real_failures_ > 0) std::fprintf(stderr, "chompo: sound output is back\n");
  real_failures_ = 0;
}

bool SdlSoundBackend::OpenOutput(bool try_real) {
  failure_.clear();
  if (try_real) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const bool own_stream = !driver || !*driver;
    if (own_stream && OpenServer()) {
      output_ = Output::Server;
      server_worked_ = true;
      RealBack();
      return true;
    }
    if (!server_worked_ && OpenSdl(/*real=*/true)) {
      sdl_worked_ = sdl_worked_ || output_ == Output::Sdl;
      RealBack();
      return true;
    }
    RealFailed();
  }
  return OpenSdl(/*real=*/false);
}

void SdlSoundBackend::CloseDevice() {
  // From here no output mixes: nothing is taken from the clips for a buffer that will not be heard.
  output_ = Output::None;
  // Each returns once its thread has ended.
  server_.Close();
  if (device_ != 0) g_sdl->CloseAudioDevice(device_);
  device_ = 0;
}

bool SdlSoundBackend::DeviceLost() const {
  switch (output_.load()) {
    case Output::Server:
      return server_.Lost();
    case Output::Sdl:
    case Output::Dummy:
      // SDL stops a device whose server connection or hardware went away; it never starts again by itself.
      return g_sdl->GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
    case Output::None:
      break;
  }
  return false;
}

void SdlSoundBackend::Launch(Job job) {
  WaitJob();
  job_ = job;
  job_done_ = false;
  job_thread_ = std::thread([this, job] {
    if (job == Job::Retry && server_worked_) {
      // The server's stream is tried while the dummy driver plays on: nothing changes unless it comes up.
      failure_.clear();
      if (OpenServer()) {
        if (device_ != 0) g_sdl->CloseAudioDevice(device_);
        device_ = 0;
        g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
        sdl_ready_ = fallback_ = false;
        output_ = Output::Server;
        RealBack();
      } else {
        RealFailed();
      }
      job_done_ = true;
      return;
    }
    CloseDevice();
    if (job != Job::Close) {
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
  if ((job_ == Job::Reopen || job_ == Job::Retry) && JobRunning()) return true;
  WaitJob();
  if (OutputOpen()) return true;
  // Opened here on the caller's thread, as the game wants sound now; a real output that failed last time is
  // retried in the background instead (the Play that follows asks for it).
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
  CloseDevice();
  for (auto& c : channels_) c->Close();
  if (sdl_ready_) g_sdl->QuitSubSystem(SDL_INIT_AUDIO);
  sdl_ready_ = false;
  fallback_ = false;
  real_failures_ = 0;
  next_real_try_ = {};
  server_worked_ = sdl_worked_ = false;
  failed_ = false;
  std::lock_guard lock(mutex_);
  limiter_.Reset();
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
  if (JobRunning() || !OutputOpen()) return;
  if (!watch_->isActive()) watch_->start();
  // Sound wanted now: a lost stream or a due retry of the real output need not wait for the next watch.
  WatchOutput();
}

void SdlSoundBackend::Watch() {
  if (JobRunning()) return;
  if (!OutputOpen()) {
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
  } else if (!sounding && now - silent_since_ >= std::chrono::milliseconds(idle_close_ms_)) {
    Launch(Job::Close);
  } else if (fallback_ && now >= next_real_try_) {
    // The output is open, so sound is wanted: a clip plays or did a moment ago.
    Launch(Job::Retry);
  }
}

void SdlSoundBackend::FillSdl(void* self, std::uint8_t* stream, int length) {
  auto& backend = *static_cast<SdlSoundBackend*>(self);
  const Output from = backend.output_.load() == Output::Dummy ? Output::Dummy : Output::Sdl;
  backend.Fill(from, reinterpret_cast<std::int16_t*>(stream), length / static_cast<int>(sizeof(std::int16_t)));
}

void SdlSoundBackend::FillServer(void* self, std::int16_t* out, int frames) {
  static_cast<SdlSoundBackend*>(self)->Fill(Output::Server, out, frames);
}

void SdlSoundBackend::Fill(Output from, std::int16_t* out, int frames) {
  const std::span<std::int16_t> samples(out, static_cast<std::size_t>(frames));
  if (output_.load() != from) {
    std::fill(samples.begin(), samples.end(), std::int16_t{0});
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The volume is a gain before the limiter, so that the limiter still sees what it lets out.
    const float gain = muted_.load(std::memory_order_relaxed) ? 0.0f : volume_.load(std::memory_order_relaxed);
    MixVoices(voices_, limiter_, gain, samples);
  }
  // Outside the voices' lock: an observer that takes its time holds back only the output, never the game.
  std::lock_guard lock(observer_mutex_);
  if (observer_) observer_->Mixed(out, frames);
}

}  // namespace chompo
