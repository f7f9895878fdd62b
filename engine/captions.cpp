// Captions for the game's sounds, named from the channel and the clip the game plays.
#include "captions.h"

#include <cstdlib>
#include <cstring>

#include "game.h"

namespace chompo {

namespace {

// The cue table's Play operations: which channel, holding which clip (any, where none is named), sounds what.
struct Didascalia {
  const char* channel;
  const char* clip;
  Cue cue;
};
constexpr Didascalia kDidascalie[] = {
    {"MPlayer_Musiche", kStartClip, Cue::StartTune},
    {"MPlayer_Musiche", kErroreClip, Cue::LifeLost},
    {"MPlayer_Beep", nullptr, Cue::Step},  // a ghost step; each power beat
    {"MPlayer_Point", nullptr, Cue::Grab},
    {"MPlayer_Bonus", nullptr, Cue::Bonus},  // the apple grabbed; a ghost eaten
};

}  // namespace

const char* CueName(Cue cue) {
  switch (cue) {
    case Cue::StartTune:
      return "start tune";
    case Cue::Step:
      return "step";
    case Cue::Grab:
      return "grab";
    case Cue::Bonus:
      return "bonus";
    case Cue::LifeLost:
      return "life lost";
  }
  return "";
}

SoundChannel* CaptionedSound::CreateChannel(const char* name) {
  if (count_ == kMaxChannels) std::abort();  // the device makes four: more is a build fault
  Channel& c = channels_[count_++];
  c.owner_ = this;
  c.inner_ = inner_.CreateChannel(name);
  return &c;
}

bool CaptionedSound::Channel::Play() {
  const bool ok = inner_->Play();
  owner_->Played(*this);  // a clip that cannot sound still stands for its cue
  return ok;
}

void CaptionedSound::Played(const Channel& channel) {
  if (!listener_) return;
  for (const Didascalia& d : kDidascalie) {
    if (std::strcmp(channel.Name(), d.channel) != 0) continue;
    if (d.clip && std::strcmp(channel.FileName(), d.clip) != 0) continue;
    if (d.cue == Cue::Step) {
      const std::int64_t now = clock_(clock_context_);
      if (step_shown_ && now - last_step_ < kStepHold) return;
      step_shown_ = true;
      last_step_ = now;
    }
    listener_(listener_context_, d.cue);
    return;
  }
}

}  // namespace chompo
