// Sound channels that play nothing: they record every operation and model the clip position on virtual time.
#pragma once

#include <cstdint>

#include "facade.h"
#include "virtualclock.h"

namespace chompo {

enum class SoundOp : std::uint8_t { SetFileName, Open, Play, Stop };

struct SoundEvent {
  std::int64_t time;
  const char* channel;
  SoundOp op;
  bool ok;
};

class RecordingSound;

class RecordingChannel final : public SoundChannel {
 public:
  const char* Name() const override { return name_; }
  void SetFileName(const char* path) override;
  const char* FileName() const override { return file_name_; }
  bool Open() override;
  bool IsOpen() const override { return clip_length_ >= 0; }
  bool Play() override;
  bool Stop() override;
  const char* ErrorText() const override { return error_; }

  // The modelled state, for tests.
  bool Playing() const;
  std::int64_t Position() const;
  const char* OpenClip() const { return IsOpen() ? open_path_ : ""; }

 private:
  friend class RecordingSound;
  void Record(SoundOp op, bool ok);

  RecordingSound* owner_ = nullptr;
  const char* name_ = "";
  char file_name_[kMaxPath] = {};
  char open_path_[kMaxPath] = {};
  const char* error_ = "";
  std::int64_t clip_length_ = -1;  // -1: closed
  std::int64_t position_ = 0;      // where playback stands or stopped
  std::int64_t started_at_ = -1;   // virtual time of the last Play that set it going; -1: not playing
};

class RecordingSound final : public SoundBackend {
 public:
  static constexpr int kMaxChannels = 8;
  static constexpr int kMaxClips = 16;
  static constexpr int kLogCapacity = 4096;

  explicit RecordingSound(const VirtualClock& clock) : clock_(clock) {}

  SoundChannel* CreateChannel(const char* name) override;
  RecordingChannel* Find(const char* name);

  // Makes a clip openable under that path with the given length; a path never added fails to open.
  void AddClip(const char* path, int length_ms);
  void RemoveClip(const char* path);

  // The events since the last Clear, oldest first; older ones are dropped past the capacity.
  int EventCount() const { return count_ < kLogCapacity ? count_ : kLogCapacity; }
  const SoundEvent& Event(int i) const;
  void Clear() { count_ = 0; }

 private:
  friend class RecordingChannel;
  struct Clip {
    char path[SoundChannel::kMaxPath];
    int length_ms;
  };
  const Clip* FindClip(const char* path) const;

  const VirtualClock& clock_;
  RecordingChannel channels_[kMaxChannels];
  int channel_count_ = 0;
  Clip clips_[kMaxClips] = {};
  int clip_count_ = 0;
  SoundEvent log_[kLogCapacity] = {};
  int count_ = 0;
};

}  // namespace chompo
