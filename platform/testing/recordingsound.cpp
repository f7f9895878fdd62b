// Recorded sound channels.
#include "recordingsound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace chompo {

namespace {
// A path cut short would name another clip: a test that passes one that long stops, saying so.
void CopyPath(char* to, const char* from) {
  if (std::strlen(from) >= SoundChannel::kMaxPath) {
    std::fprintf(stderr, "recording sound: a path longer than %zu characters: %s\n", SoundChannel::kMaxPath - 1, from);
    std::abort();
  }
  std::snprintf(to, SoundChannel::kMaxPath, "%s", from);
}
}  // namespace

// The log is a ring: count_ keeps growing until Clear, and its remainder picks the slot, so event
// 4096 overwrites event 0. An entry holds the channel's name by pointer, so that string must
// outlive the log.
void RecordingChannel::Record(SoundOp op, bool ok) {
  RecordingSound& o = *owner_;
  o.log_[o.count_ % RecordingSound::kLogCapacity] = {o.clock_.Now(), name_, op, ok};
  ++o.count_;
}

void RecordingChannel::SetFileName(const char* path) {
  CopyPath(file_name_, path);
  Record(SoundOp::SetFileName, true);
}

// Nothing fires when a clip runs out: started_at_ stays set, and the clamped position reaching the
// length is what ends playback.
bool RecordingChannel::Playing() const {
  return started_at_ >= 0 && Position() < clip_length_;
}

std::int64_t RecordingChannel::Position() const {
  if (started_at_ < 0) return position_;
  // Started from 300 at time 1000, the channel stands at 800 at time 1500.
  const std::int64_t p = position_ + (owner_->clock_.Now() - started_at_);
  return p < clip_length_ ? p : clip_length_;
}

bool RecordingChannel::Open() {
  // Closed first, so a failed open also drops the clip that was open before.
  clip_length_ = -1;
  started_at_ = -1;
  position_ = 0;
  const auto* clip = owner_->FindClip(file_name_);
  if (!clip) {
    error_ = "The specified file was not found.";
    Record(SoundOp::Open, false);
    return false;
  }
  error_ = "";
  CopyPath(open_path_, file_name_);
  // The length is copied, so changing or removing the clip later leaves this channel as it is
  // until its next Open.
  clip_length_ = clip->length_ms;
  Record(SoundOp::Open, true);
  return true;
}

bool RecordingChannel::Play() {
  if (!IsOpen()) {
    error_ = "The device is not open.";
    Record(SoundOp::Play, false);
    return false;
  }
  if (!Playing()) {
    // Read while started_at_ still holds the old start: a clip that ran out gives its full length
    // here and rewinds, a stopped one resumes where it stood. Play on a channel still playing is
    // only logged.
    position_ = Position();
    if (position_ >= clip_length_) position_ = 0;  // at the end: rewind
    started_at_ = owner_->clock_.Now();
  }
  Record(SoundOp::Play, true);
  return true;
}

bool RecordingChannel::Stop() {
  if (!IsOpen()) {
    error_ = "The device is not open.";
    Record(SoundOp::Stop, false);
    return false;
  }
  // Taken before started_at_ is cleared, or the time played since the last start would be lost.
  position_ = Position();
  started_at_ = -1;
  Record(SoundOp::Stop, true);
  return true;
}

SoundChannel* RecordingSound::CreateChannel(const char* name) {
  if (channel_count_ == kMaxChannels) std::abort();
  RecordingChannel& c = channels_[channel_count_++];
  c.owner_ = this;
  c.name_ = name;
  return &c;
}

RecordingChannel* RecordingSound::Find(const char* name) {
  for (int i = 0; i < channel_count_; ++i) {
    if (std::strcmp(channels_[i].name_, name) == 0) return &channels_[i];
  }
  return nullptr;
}

void RecordingSound::AddClip(const char* path, int length_ms) {
  for (int i = 0; i < clip_count_; ++i) {
    if (std::strcmp(clips_[i].path, path) == 0) {
      clips_[i].length_ms = length_ms;
      return;
    }
  }
  if (clip_count_ == kMaxClips) {
    std::fprintf(stderr, "recording sound: more than %d clips (%s)\n", kMaxClips, path);
    std::abort();
  }
  CopyPath(clips_[clip_count_].path, path);
  clips_[clip_count_++].length_ms = length_ms;
}

void RecordingSound::RemoveClip(const char* path) {
  for (int i = 0; i < clip_count_; ++i) {
    if (std::strcmp(clips_[i].path, path) == 0) {
      // The last clip fills the gap, so the order of clips isn't kept.
      clips_[i] = clips_[--clip_count_];
      return;
    }
  }
}

const RecordingSound::Clip* RecordingSound::FindClip(const char* path) const {
  for (int i = 0; i < clip_count_; ++i) {
    if (std::strcmp(clips_[i].path, path) == 0) return &clips_[i];
  }
  return nullptr;
}

// i runs from 0 to EventCount() - 1, unchecked. After 5000 events first is 904: Event(0) reads
// slot 904, and Event(4095) wraps round to slot 903, the newest.
const SoundEvent& RecordingSound::Event(int i) const {
  const int first = count_ > kLogCapacity ? count_ - kLogCapacity : 0;
  return log_[(first + i) % kLogCapacity];
}

}  // namespace chompo
