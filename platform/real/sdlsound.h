// Sound channels on a stream of our own to the sound server, or on SDL2's audio output: the clips are mixed here
// into one mono stream.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "facade.h"
#include "mixer.h"
#include "pulseoutput.h"

class QTimer;

namespace chompo {

// Sees the mixed output after each buffer, on the audio thread, outside the lock that Play and Stop take: it must
// not touch the game, and while it runs the next buffer waits.
class SoundOutputObserver {
 public:
  virtual ~SoundOutputObserver() = default;
  virtual void Mixed(const std::int16_t* samples, int frames) = 0;
};

class SdlSoundBackend;

class SdlSoundChannel final : public SoundChannel {
 public:
  SdlSoundChannel(SdlSoundBackend& owner, const char* name);
  ~SdlSoundChannel() override;
  SdlSoundChannel(const SdlSoundChannel&) = delete;
  SdlSoundChannel& operator=(const SdlSoundChannel&) = delete;

  const char* Name() const override { return name_; }
  void SetFileName(const char* path) override;
  const char* FileName() const override { return file_name_.c_str(); }
  // Reads the whole clip now, with or without the audio output.
  bool Open() override;
  bool IsOpen() const override { return open_; }
  bool Play() override;
  bool Stop() override;
  const char* ErrorText() const override { return error_; }

  // Sounding now: started and neither stopped nor at the end of the clip.
  bool Playing() const;
  // Halts and frees the clip; the channel is closed afterwards.
  void Close();

 private:
  friend class SdlSoundBackend;
  void SetError(const char* text);

  SdlSoundBackend& owner_;
  const char* name_;
  Voice voice_;  // shared with the audio thread, under the owner's lock
  // The caller's thread only.
  bool open_ = false;
  std::string file_name_;  // whole, however long: a name cut short would open another file
  char error_[256] = {};
};

class SdlSoundBackend final : public SoundBackend {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames per buffer of SDL's output: 512 at 44.1 kHz is 11.6 ms.
  static constexpr int kChunkFrames = 512;
  static constexpr int kRate = 44100;
  // Our own stream to the sound server, used unless the user names an SDL driver (SDL_AUDIODRIVER). Its buffer
  // was chosen by measurement beside a plain 512-frame SDL client on a loaded two-core machine (bench/sound): a
  // target of 30 ms had a tenth to a quarter of the client's gaps at a Play to sound of 13 ms (p50) and 21-30 ms
  // (p99), where 20 and 25 ms had half or more of its gaps; growing by 10 ms after an underrun, up to 50 ms, and
  // back after 10 s without one, halved the gaps under load again with the p99 still near 31 ms.
  static constexpr PulseOutput::Buffer kServerBuffer{30, 7, 50, 10, 10000};
  // With every channel silent this long, the output closes (its thread would otherwise wake 86 times a second
  // for nothing); the next Play opens it again. A stopped clip keeps its place meanwhile.
  static constexpr int kIdleCloseMs = 3000;
  // How often the open output is looked after: a lost stream, a retry of the real output, the idle close.
  static constexpr int kWatchMs = 200;
  // After the real output fails the program runs silently on SDL's dummy driver and tries again: while the dummy
  // output is open (a clip sounds, or did in the last kIdleCloseMs) every kRetryMs, so that the sound is back soon
  // after the server, and a Play after a longer silence tries at once; idle, nothing is tried. Once the server's
  // stream has worked, only it is tried: SDL's drivers could take the sound card from the server coming back. On
  // a machine where nothing has worked yet, every driver is tried, at growing intervals up to kLongestRetryMs.
  static constexpr int kRetryMs = 250;
  static constexpr int kLongestRetryMs = 8000;
  // How long the caller waits for a sound server that does not answer.
  static constexpr int kServerTimeoutMs = 1000;

  SdlSoundBackend();
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // Opens the audio output at 44.1 kHz, 16-bit mono: our own stream to the sound server, else SDL's output
  // (loading SDL); a Play does it whenever the output is closed. With no usable output it falls back to SDL's
  // dummy driver, so the program runs silently, and tries the real output again (see kRetryMs). False, with the
  // reason in *error, when even the dummy driver fails (or SDL is missing); Play then fails with the same reason.
  bool StartOutput(std::string* error);
  bool OutputOpen() const { return output_.load() != Output::None; }
  bool UsingDummyDriver() const { return output_.load() == Output::Dummy; }
  // Our own stream to the sound server is what sounds (not SDL).
  bool UsingServerStream() const { return output_.load() == Output::Server; }
  // Closes every channel and the output. StartOutput may follow again.
  void Shutdown();
  // For tests: how long the output stays open with every channel silent.
  void SetIdleCloseDelay(int milliseconds) { idle_close_ms_ = milliseconds; }
  // For the benchmarks: the server stream's buffer, from the next open on; its target latency now, and the
  // underruns since it opened.
  void SetServerBuffer(const PulseOutput::Buffer& buffer) { server_buffer_ = buffer; }
  int ServerTargetMs() const { return server_.TargetMs(); }
  int ServerUnderruns() const { return server_.Underruns(); }

  // Channels are made and opened before or after the output starts.
  SoundChannel* CreateChannel(const char* name) override;
  // Turns a channel's file name into the path Open reads; without one the name is read as it is.
  void SetPathResolver(std::function<std::string(const std::string&)> resolver) { resolver_ = std::move(resolver); }

  // nullptr for none. The observer must outlive its registration.
  void SetOutputObserver(SoundOutputObserver* observer);
  // Silences the output while the clips play on: they advance and end as they would, only zeros are heard. The
  // player's mute: the game's cues and its timing stay as they are.
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool Muted() const { return muted_.load(std::memory_order_relaxed); }
  // The player's volume, a step of VolumeGain; the top one, where it starts, leaves the clips as they are.
  void SetVolume(int step) { volume_.store(VolumeGain(step), std::memory_order_relaxed); }
  float Volume() const { return volume_.load(std::memory_order_relaxed); }

 private:
  friend class SdlSoundChannel;
  enum class Output { None, Server, Sdl, Dummy };
  static void FillSdl(void* self, std::uint8_t* stream, int length);
  static void FillServer(void* self, std::int16_t* out, int frames);
  void Fill(Output from, std::int16_t* out, int frames);

  // On whichever thread owns the device side (the caller's, or a job's while one runs).
  bool OpenServer();
  bool OpenSdl(bool real);
  bool OpenOutput(bool try_real);
  void CloseDevice();
  bool DeviceLost() const;
  void RealFailed();
  void RealBack();

  // Opening and closing can take tens of milliseconds (a server that does not answer, the audio thread's next
  // wake-up): recovery and the idle close run as a job on a thread of their own, one at a time. While a job runs
  // the caller's thread leaves the device side alone.
  enum class Job { None, Close, Reopen, Retry };
  void Launch(Job job);
  bool JobRunning();
  void WaitJob();

  void AfterPlayOrStop();
  void Watch();
  void WatchOutput();
  bool AnyPlaying() const;  // under mutex_

  mutable std::mutex mutex_;  // the voices and the limiter, against the audio thread
  std::vector<std::unique_ptr<SdlSoundChannel>> channels_;
  std::vector<Voice*> voices_;  // the channels' voices, for the mixer
  Limiter limiter_;
  std::function<std::string(const std::string&)> resolver_;  // the caller's thread
  std::mutex observer_mutex_;
  SoundOutputObserver* observer_ = nullptr;
  std::atomic<bool> muted_{false};
  std::atomic<float> volume_{1.0f};

  // The device side. Only the output named in output_ mixes; another one that runs meanwhile (while the
  // server stream takes over from the dummy driver) writes silence.
  std::atomic<Output> output_{Output::None};
  PulseOutput server_{&SdlSoundBackend::FillServer, this};
  PulseOutput::Buffer server_buffer_ = kServerBuffer;
  std::uint32_t device_ = 0;  // SDL's
  bool sdl_ready_ = false;  // SDL's audio subsystem is initialised
  bool fallback_ = false;   // ...on the dummy driver, because the real output failed
  int real_failures_ = 0;   // in a row
  Clock::time_point next_real_try_{};
  bool server_worked_ = false;  // our stream to the server has played in this run
  bool sdl_worked_ = false;     // ...or a real SDL driver has
  std::string failure_;

  // The caller's thread.
  bool failed_ = false;  // not even the dummy driver: later Plays fail at once
  int idle_close_ms_ = kIdleCloseMs;
  Clock::time_point silent_since_{};
  std::unique_ptr<QTimer> watch_;
  std::thread job_thread_;
  Job job_ = Job::None;
  std::atomic<bool> job_done_{false};
};

}  // namespace chompo
