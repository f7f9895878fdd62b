// Sound channels on SDL2's audio output: the clips are mixed here into one mono stream.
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

class QTimer;

namespace chompo {

// One clip and its playhead, as the mixer sees it.
struct Voice {
  std::vector<std::int16_t> samples;
  std::size_t position = 0;
  bool playing = false;
};

// A lone clip peaks at -3 dBFS (23,197) and passes unchanged; a louder sum, from clips that overlap, bends
// smoothly from the knee toward the ceiling and never reaches it, so nothing is cut flat at full scale.
constexpr int kMixKnee = 24576;
constexpr int kMixCeiling = 32000;
std::int16_t SoftLimit(std::int32_t sum);

// Adds every playing voice into out, advances each by what it gave and leaves it idle at its end, then limits
// the sum. Allocates nothing and takes no lock: the caller holds whatever guards the voices.
void MixVoices(std::span<Voice* const> voices, std::span<std::int16_t> out);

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
  const char* FileName() const override { return file_name_; }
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
  char file_name_[kMaxPath] = {};
  char error_[256] = {};
};

class SdlSoundBackend final : public SoundBackend {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames per output buffer: 512 at 44.1 kHz is 11.6 ms of latency per buffer.
  static constexpr int kChunkFrames = 512;
  static constexpr int kRate = 44100;
  // With every channel silent this long, the output closes (its thread would otherwise wake 86 times a second
  // for nothing); the next Play opens it again. A stopped clip keeps its place meanwhile.
  static constexpr int kIdleCloseMs = 3000;
  // How often the open output is looked after: a lost stream, a retry of the real output, the idle close.
  static constexpr int kWatchMs = 200;
  // After the real output fails, it is tried again no sooner than this, doubling up to the longest, while the
  // program runs silently on SDL's dummy driver. A machine without sound pays for one attempt per interval.
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLongestRetryMs = 8000;

  SdlSoundBackend();
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // Loads SDL and opens the audio output at 44.1 kHz, 16-bit mono; a Play does it whenever the output is closed.
  // With no usable device it falls back to SDL's dummy driver, so the program runs silently, and tries the real
  // output again later (see kFirstRetryMs). False, with the reason in *error, when the library is missing or even
  // the dummy driver fails; Play then fails with the same reason.
  bool StartOutput(std::string* error);
  bool OutputOpen() const { return device_.load() != 0; }
  bool UsingDummyDriver() const { return dummy_.load(); }
  // Closes every channel and the output. StartOutput may follow again.
  void Shutdown();
  // For tests: how long the output stays open with every channel silent.
  void SetIdleCloseDelay(int milliseconds) { idle_close_ms_ = milliseconds; }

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

 private:
  friend class SdlSoundChannel;
  static void Fill(void* self, std::uint8_t* stream, int length);

  // On whichever thread owns the device side (the caller's, or a job's while one runs).
  bool OpenDevice();
  bool OpenOutput(bool try_real);
  void CloseDevice();
  bool DeviceLost() const;

  // Opening and closing can take tens of milliseconds (a server that does not answer, the audio thread's next
  // wake-up): recovery and the idle close run as a job on a thread of their own, one at a time. While a job runs
  // the caller's thread leaves the device side alone.
  enum class Job { None, Close, Reopen };
  void Launch(Job job);
  bool JobRunning();
  void WaitJob();

  void AfterPlayOrStop();
  void Watch();
  void WatchOutput();
  bool AnyPlaying() const;  // under mutex_

  mutable std::mutex mutex_;  // the voices, against the audio thread
  std::vector<std::unique_ptr<SdlSoundChannel>> channels_;
  std::vector<Voice*> voices_;  // the channels' voices, for the mixer
  std::function<std::string(const std::string&)> resolver_;  // the caller's thread
  std::mutex observer_mutex_;
  SoundOutputObserver* observer_ = nullptr;
  std::atomic<bool> muted_{false};

  // The device side.
  std::atomic<std::uint32_t> device_{0};
  std::atomic<bool> dummy_{false};
  bool sdl_ready_ = false;  // the audio subsystem is initialised
  bool fallback_ = false;   // ...on the dummy driver, because the real output failed
  int real_failures_ = 0;   // in a row
  Clock::time_point next_real_try_{};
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
