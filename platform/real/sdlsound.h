// Sound channels on SDL2's audio output: the clips are mixed here into one mono stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "facade.h"

class QTimer;

namespace chompo {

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
  // Shared with the audio thread, under the owner's lock.
  std::vector<std::int16_t> samples_;
  std::size_t position_ = 0;
  bool playing_ = false;
  // The caller's thread only.
  bool open_ = false;
  char file_name_[kMaxPath] = {};
  char error_[256] = {};
};

class SdlSoundBackend final : public SoundBackend {
 public:
  // Frames per output buffer: 512 at 44.1 kHz is 11.6 ms of latency per buffer.
  static constexpr int kChunkFrames = 512;
  static constexpr int kRate = 44100;
  // With every channel silent this long, the output closes (its thread would otherwise wake 86 times a second
  // for nothing); the next Play opens it again. A stopped clip keeps its place meanwhile.
  static constexpr int kIdleCloseMs = 3000;

  // The mixed output after every buffer, on the audio thread: mono 16-bit frames. Must not block and must not
  // touch anything of the game.
  using OutputProbe = void (*)(void* context, const std::int16_t* samples, int frames);

  SdlSoundBackend();
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // Loads SDL and opens the audio output at 44.1 kHz, 16-bit mono; a Play does it whenever the output is closed.
  // With no usable device it falls back to SDL's dummy driver, so the program runs silently. False, with the
  // reason in *error, when the library is missing or even that fails; Play then fails with the same reason.
  bool StartOutput(std::string* error);
  bool OutputOpen() const { return device_ != 0; }
  bool UsingDummyDriver() const { return dummy_; }
  // Closes every channel and the output. StartOutput may follow again.
  void Shutdown();
  // For tests: how long the output stays open with every channel silent.
  void SetIdleCloseDelay(int milliseconds) { idle_close_ms_ = milliseconds; }

  // Channels are made and opened before or after the output starts.
  SoundChannel* CreateChannel(const char* name) override;
  // Turns a channel's file name into the path Open reads; without one the name is read as it is.
  void SetPathResolver(std::function<std::string(const std::string&)> resolver) { resolver_ = std::move(resolver); }

  void SetOutputProbe(OutputProbe probe, void* context);
  // Microseconds from the last Play that set a channel sounding from silence to the first mixed buffer that
  // carried sound; -1 until one has been measured. The device adds its own buffering after that.
  std::int64_t LastPlayToOutputMicros() const { return last_latency_us_.load(std::memory_order_acquire); }

 private:
  friend class SdlSoundChannel;
  static void Fill(void* self, std::uint8_t* stream, int length);
  bool OpenDevice();
  // Closing waits for the audio thread's next wake-up (tens of ms): the idle close does it on a thread of its
  // own, so no timer of the game waits for it; a later open or shutdown waits for that thread first.
  void CloseDevice(bool in_background);
  void JoinCloser();
  // (Re)arms the idle close for when the last sounding clip ends, plus the delay. Under no lock.
  void ScheduleIdleClose();
  void IdleCheck();
  bool AnyPlaying() const;  // under mutex_

  mutable std::mutex mutex_;  // the channels' clip state and the probe, against the audio thread
  std::uint32_t device_ = 0;
  bool sdl_ready_ = false;  // the audio subsystem is initialised
  bool failed_ = false;     // a start failed: later Plays fail at once rather than retry
  std::string failure_;
  bool dummy_ = false;
  int idle_close_ms_ = kIdleCloseMs;
  std::unique_ptr<QTimer> idle_timer_;
  std::thread closer_;
  std::vector<std::unique_ptr<SdlSoundChannel>> channels_;
  std::function<std::string(const std::string&)> resolver_;
  OutputProbe probe_ = nullptr;
  void* probe_context_ = nullptr;
  std::atomic<std::int64_t> play_time_ns_{-1};  // steady clock of the Play being measured; -1: none
  std::atomic<std::int64_t> last_latency_us_{-1};
};

}  // namespace chompo
