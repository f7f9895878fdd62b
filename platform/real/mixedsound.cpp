// The mixed sound's outputs: opened as the rules choose, watched on the event loop, recovered on a job thread.
#include "mixedsound.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "steadyclock.h"

namespace chompo {

namespace {

std::int64_t Now() { return SteadyClock().Milliseconds(); }

// SDL chooses the output when the player named its driver, and where there is no server stream of ours
// (Windows: SDL's own drivers are that system's).
bool SdlChooses() {
  if (!CHOMPO_SERVER_STREAM) return true;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && *driver;
}

// The program's two lines about its output, each said once per outage.
void SayFailed(const std::string& reason) {
  std::fprintf(stderr, "chompo: no sound output (%s): running silently, trying again now and then\n",
               reason.c_str());
}
void SayBack() { std::fprintf(stderr, "chompo: sound output is back\n"); }

}  // namespace

MixedSound::MixedSound() : watch_(std::make_unique<QTimer>()) {
  watch_->setInterval(kWatchMs);
  QObject::connect(watch_.get(), &QTimer::timeout, [this] { Watch(); });
}

MixedSound::~MixedSound() { Shutdown(); }

void MixedSound::NoteFailure(const std::string& reason) {
  failure_ = failure_.empty() ? reason : failure_ + "; " + reason;
}

bool MixedSound::OpenReal(OutputKind kind) {
  std::string reason;
  bool opened;
#if CHOMPO_SERVER_STREAM
  if (kind == OutputKind::Server) {
    opened = server_.Open(&reason);
    if (opened) output_ = OutputKind::Server;
  } else
#endif
  {
    // Named before the device starts, so that its first buffer already mixes.
    output_ = OutputKind::Sdl;
    sdl_.UseDriver(SdlOutput::Driver::Chosen);
    opened = sdl_.Open(&reason);
    output_ = !opened ? OutputKind::None : sdl_.Silent() ? OutputKind::Dummy : OutputKind::Sdl;
  }
  if (!opened) {
    NoteFailure(reason);
    return false;
  }
  standing_in_ = false;
  if (rules_.Opened(output_.load())) SayBack();
  return true;
}

bool MixedSound::OpenOutput(bool try_real) {
  failure_.clear();
  if (try_real) {
    for (const OutputKind kind : rules_.Order(SdlChooses())) {
      if (OpenReal(kind)) return true;
    }
    if (rules_.Failed(Now())) SayFailed(failure_);
  }
  output_ = OutputKind::Dummy;
  sdl_.UseDriver(SdlOutput::Driver::Dummy);
  std::string reason;
  if (!sdl_.Open(&reason)) {
    output_ = OutputKind::None;
    NoteFailure(reason);
    return false;
  }
  // The driver SDL_AUDIODRIVER named, if SDL's audio was started on it before.
  output_ = sdl_.Silent() ? OutputKind::Dummy : OutputKind::Sdl;
  standing_in_ = true;
  return true;
}

void MixedSound::CloseOutput() {
  // From here no output mixes: nothing is taken from the clips for a buffer that will not be heard.
  output_ = OutputKind::None;
  // Each returns once its thread has ended.
#if CHOMPO_SERVER_STREAM
  server_.Close();
#endif
  sdl_.Close();
}

bool MixedSound::Lost() const {
  switch (output_.load()) {
    case OutputKind::Server:
#if CHOMPO_SERVER_STREAM
      return server_.Lost();
#else
      return false;  // never opened there
#endif
    case OutputKind::Sdl:
    case OutputKind::Dummy:
      return sdl_.Lost();
    case OutputKind::None:
      break;
  }
  return false;
}

void MixedSound::RetryServer() {
#if CHOMPO_SERVER_STREAM
  // The server's stream is tried while the dummy driver plays on: nothing changes unless it comes up.
  std::string reason;
  if (!server_.Open(&reason)) {
    failure_ = reason;
    if (rules_.Failed(Now())) SayFailed(failure_);
    return;
  }
  sdl_.Stop();
  output_ = OutputKind::Server;
  standing_in_ = false;
  if (rules_.Opened(OutputKind::Server)) SayBack();
#endif
}

void MixedSound::Launch(Job job) {
  WaitJob();
  job_ = job;
  job_done_ = false;
  job_thread_ = std::thread([this, job] {
    if (job == Job::Retry && rules_.RetryServerOnly()) {
      RetryServer();
    } else {
      CloseOutput();
      if (job != Job::Close) {
        // A lost server leaves SDL's connection dead: only a fresh start of its audio reaches the new one.
        sdl_.Stop();
        OpenOutput(/*try_real=*/true);
      }
    }
    job_done_ = true;
  });
  if (!watch_->isActive()) watch_->start();
}

bool MixedSound::JobRunning() {
  if (job_thread_.joinable() && job_done_) WaitJob();
  return job_thread_.joinable();
}

void MixedSound::WaitJob() {
  if (job_thread_.joinable()) job_thread_.join();
  job_ = Job::None;
}

bool MixedSound::StartOutput(std::string* error) {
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
  if (!OpenOutput(/*try_real=*/rules_.TryRealNow())) {
    failed_ = true;
    std::fprintf(stderr, "chompo: no sound: %s\n", failure_.c_str());
    if (error) *error = failure_;
    return false;
  }
  rules_.Touch(Now());
  watch_->start();
  return true;
}

void MixedSound::Shutdown() {
  watch_->stop();
  WaitJob();
  CloseOutput();
  mix_.CloseAll();
  sdl_.Stop();
  standing_in_ = false;
  rules_.Reset();
  failed_ = false;
}

void MixedSound::PlayedOrStopped() {
  rules_.Touch(Now());
  if (JobRunning() || !OutputOpen()) return;
  if (!watch_->isActive()) watch_->start();
  // Sound wanted now: a lost stream or a due retry of the real output need not wait for the next watch.
  Watch();
}

void MixedSound::Watch() {
  if (JobRunning()) return;
  if (!OutputOpen()) {
    watch_->stop();
    return;
  }
  switch (rules_.Watch(Now(), mix_.AnyPlaying(), Lost(), standing_in_)) {
    case OutputStep::Nothing:
      break;
    case OutputStep::Close:
      Launch(Job::Close);
      break;
    case OutputStep::Reopen:
      Launch(Job::Reopen);
      break;
    case OutputStep::Retry:
      Launch(Job::Retry);
      break;
  }
}

void MixedSound::PullServer(void* self, std::int16_t* out, int frames) {
  auto& sound = *static_cast<MixedSound*>(self);
  if (sound.output_.load() == OutputKind::Server) sound.mix_.Mix(out, frames);
  else std::fill(out, out + frames, std::int16_t{0});
}

void MixedSound::PullSdl(void* self, std::int16_t* out, int frames) {
  auto& sound = *static_cast<MixedSound*>(self);
  const OutputKind now = sound.output_.load();
  if (now == OutputKind::Sdl || now == OutputKind::Dummy) sound.mix_.Mix(out, frames);
  else std::fill(out, out + frames, std::int16_t{0});
}

}  // namespace chompo
