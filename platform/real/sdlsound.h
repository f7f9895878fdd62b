// Sound channels on SDL2_mixer: one mixer channel per game channel, all mixed into one output.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "facade.h"

struct Mix_Chunk;

namespace chompo {

class SdlSoundBackend;

class SdlSoundChannel final : public SoundChannel {
 public:
  SdlSoundChannel(SdlSoundBackend& owner, const char* name, int mixer_channel);
  ~SdlSoundChannel() override;
  SdlSoundChannel(const SdlSoundChannel&) = delete;
  SdlSoundChannel& operator=(const SdlSoundChannel&) = delete;

  const char* Name() const override { return name_; }
  void SetFileName(const char* path) override;
  const char* FileName() const override { return file_name_; }
  bool Open() override;
  bool IsOpen() const override { return chunk_ != nullptr; }
  bool Play() override;
  bool Stop() override;
  const char* ErrorText() const override { return error_; }

  // Sounding now: started and neither stopped nor at the end of the clip.
  bool Playing() const;
  // Halts and frees the clip; the channel is closed afterwards.
  void Close();

 private:
  void SetError(const char* text);

  SdlSoundBackend& owner_;
  const char* name_;
  int mixer_channel_;
  Mix_Chunk* chunk_ = nullptr;
  bool started_ = false;  // played since the last Open; before that the clip is idle at its start
  char file_name_[kMaxPath] = {};
  char error_[256] = {};
};

class SdlSoundBackend final : public SoundBackend {
 public:
  // Frames per mixing buffer: 512 at 44.1 kHz is 11.6 ms of output latency per buffer.
  static constexpr int kChunkFrames = 512;
  static constexpr int kRate = 44100;

  // The mixed output after every buffer, on the audio thread: interleaved stereo 16-bit frames. Must not block
  // and must not touch anything of the game.
  using OutputProbe = void (*)(void* context, const std::int16_t* samples, int frames);

  SdlSoundBackend() = default;
  ~SdlSoundBackend() override;
  SdlSoundBackend(const SdlSoundBackend&) = delete;
  SdlSoundBackend& operator=(const SdlSoundBackend&) = delete;

  // Opens audio output at 44.1 kHz, 16-bit stereo. With no usable device it falls back to SDL's dummy driver,
  // so the program runs silently. False, with the reason in *error, only when even that fails.
  bool Init(std::string* error);
  bool UsingDummyDriver() const { return dummy_; }
  // Closes every channel and the output. Init may follow again.
  void Shutdown();

  // Channels are made before or after Init; Open fails until Init succeeded.
  SoundChannel* CreateChannel(const char* name) override;

  void SetOutputProbe(OutputProbe probe, void* context);
  // Microseconds from the last Play that set a channel sounding from silence to the first mixed buffer that
  // carried sound; -1 until one has been measured. The device adds its own buffering after that.
  std::int64_t LastPlayToOutputMicros() const { return last_latency_us_.load(std::memory_order_acquire); }

 private:
  friend class SdlSoundChannel;
  static void PostMix(void* self, std::uint8_t* stream, int length);
  void NotePlay();

  bool open_ = false;
  bool dummy_ = false;
  std::vector<std::unique_ptr<SdlSoundChannel>> channels_;
  OutputProbe probe_ = nullptr;  // changed only with the mixer's post-mix hook taken off
  void* probe_context_ = nullptr;
  std::atomic<std::int64_t> play_time_ns_{-1};  // steady clock of the Play being measured; -1: none
  std::atomic<std::int64_t> last_latency_us_{-1};
};

}  // namespace chompo
