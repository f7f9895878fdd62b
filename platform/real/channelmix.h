// The sound channels and what they mix to: each channel's clip and playhead, summed, set to the player's volume
// and limited, for whichever output pulls it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "facade.h"
#include "mixer.h"

namespace chompo {

// Sees the mixed output after each buffer, on the audio thread, outside the lock that Play and Stop take: it must
// not touch the game, and while it runs the next buffer waits.
class SoundOutputObserver {
 public:
  virtual ~SoundOutputObserver() = default;
  virtual void Mixed(const std::int16_t* samples, int frames) = 0;
};

// What the channels ask of whoever runs the output.
class OutputDemand {
 public:
  virtual ~OutputDemand() = default;
  // Sound is wanted now: false, with the reason in *reason, when no output can run.
  virtual bool StartOutput(std::string* reason) = 0;
  // A channel was just started or stopped.
  virtual void PlayedOrStopped() = 0;
};

class ChannelMix;

class MixedChannel final : public SoundChannel {
 public:
  MixedChannel(ChannelMix& owner, const char* name) : owner_(owner), name_(name) {}
  ~MixedChannel() override { Close(); }
  MixedChannel(const MixedChannel&) = delete;
  MixedChannel& operator=(const MixedChannel&) = delete;

  const char* Name() const override { return name_; }
  void SetFileName(const char* path) override { file_name_ = path ? path : ""; }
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
  friend class ChannelMix;
  void SetError(const char* text);

  ChannelMix& owner_;
  const char* name_;
  Voice voice_;  // shared with the audio thread, under the owner's lock
  // The caller's thread only.
  bool open_ = false;
  std::string file_name_;  // whole, however long: a name cut short would open another file
  char error_[256] = {};
};

class ChannelMix {
 public:
  explicit ChannelMix(OutputDemand& demand) : demand_(demand) {}
  ChannelMix(const ChannelMix&) = delete;
  ChannelMix& operator=(const ChannelMix&) = delete;

  // Channels are made and opened before or after the output starts.
  SoundChannel* CreateChannel(const char* name);
  // Turns a channel's file name into the path Open reads; without one the name is read as it is.
  void SetPathResolver(std::function<std::string(const std::string&)> resolver) { resolver_ = std::move(resolver); }
  // nullptr for none. The observer must outlive its registration.
  void SetObserver(SoundOutputObserver* observer);
  // Zeros go out while the clips play on: they advance and end as they would.
  void SetMuted(bool muted) { muted_.store(muted, std::memory_order_relaxed); }
  bool Muted() const { return muted_.load(std::memory_order_relaxed); }
  // A step of VolumeGain; the top one, where it starts, leaves the clips as they are.
  void SetVolume(int step) { volume_.store(VolumeGain(step), std::memory_order_relaxed); }
  float Volume() const { return volume_.load(std::memory_order_relaxed); }

  // Writes the next frames of the mix and moves the playing clips on by as much; on an output's thread.
  void Mix(std::int16_t* out, int frames);
  // Some channel sounds now.
  bool AnyPlaying() const;
  // Halts and frees every clip; the limiter starts afresh.
  void CloseAll();

 private:
  friend class MixedChannel;

  OutputDemand& demand_;
  mutable std::mutex mutex_;  // the voices and the limiter, against the audio thread
  std::vector<std::unique_ptr<MixedChannel>> channels_;
  std::vector<Voice*> voices_;  // the channels' voices, for the mixer
  Limiter limiter_;
  std::function<std::string(const std::string&)> resolver_;  // the caller's thread
  std::mutex observer_mutex_;
  SoundOutputObserver* observer_ = nullptr;
  std::atomic<bool> muted_{false};
  std::atomic<float> volume_{1.0f};
};

}  // namespace chompo
