// Channels that read their clips whole and play them through one mix, under one lock against the audio thread.
#include "channelmix.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "soundoutput.h"
#include "wavclip.h"

namespace chompo {

static_assert(kOutputRate == kClipRate, "the clips are decoded at the output's rate");

void MixedChannel::SetError(const char* text) { std::snprintf(error_, sizeof error_, "%s", text); }

void MixedChannel::Close() {
  std::vector<std::int16_t> old;
  {
    std::lock_guard lock(owner_.mutex_);
    voice_.playing = false;
    voice_.position = 0;
    old.swap(voice_.samples);
  }
  open_ = false;
}

bool MixedChannel::Open() {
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

bool MixedChannel::Playing() const {
  std::lock_guard lock(owner_.mutex_);
  return voice_.playing;
}

bool MixedChannel::Play() {
  if (!open_) {
    SetError("The device is not open.");
    return false;
  }
  std::string reason;
  if (!owner_.demand_.StartOutput(&reason)) {
    SetError(reason.c_str());
    return false;
  }
  {
    std::lock_guard lock(owner_.mutex_);
    if (voice_.playing) return true;  // plays on, no restart
    if (voice_.position >= voice_.samples.size()) voice_.position = 0;  // at the end: from the beginning
    voice_.playing = true;
  }
  owner_.demand_.PlayedOrStopped();
  return true;
}

bool MixedChannel::Stop() {
  if (!open_) {
    SetError("The device is not open.");
    return false;
  }
  {
    // Once the lock is ours the audio thread takes no more of this clip; the position stays.
    std::lock_guard lock(owner_.mutex_);
    voice_.playing = false;
  }
  owner_.demand_.PlayedOrStopped();
  return true;
}

SoundChannel* ChannelMix::CreateChannel(const char* name) {
  auto channel = std::make_unique<MixedChannel>(*this, name);
  std::lock_guard lock(mutex_);
  voices_.push_back(&channel->voice_);
  channels_.push_back(std::move(channel));
  return channels_.back().get();
}

void ChannelMix::SetObserver(SoundOutputObserver* observer) {
  std::lock_guard lock(observer_mutex_);  // returns once no call to the old one is under way
  observer_ = observer;
}

bool ChannelMix::AnyPlaying() const {
  std::lock_guard lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice* v) { return v->playing; });
}

void ChannelMix::CloseAll() {
  for (auto& c : channels_) c->Close();
  std::lock_guard lock(mutex_);
  limiter_.Reset();
}

void ChannelMix::Mix(std::int16_t* out, int frames) {
  {
    std::lock_guard lock(mutex_);
    // The volume is a gain before the limiter, so that the limiter still sees what it lets out.
    const float gain = muted_.load(std::memory_order_relaxed) ? 0.0f : volume_.load(std::memory_order_relaxed);
    MixVoices(voices_, limiter_, gain, std::span<std::int16_t>(out, static_cast<std::size_t>(frames)));
  }
  // Outside the voices' lock: an observer that takes its time holds back only the output, never the game.
  std::lock_guard lock(observer_mutex_);
  if (observer_) observer_->Mixed(out, frames);
}

}  // namespace chompo
