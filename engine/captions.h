// Captions for the game's sounds: a sound backend that passes everything on to another and names each cue as
// the game plays it, for players who cannot hear it.
#pragma once

#include <cstdint>

#include "facade.h"

namespace chompo {

enum class Cue : std::uint8_t { StartTune, Step, Grab, Bonus, LifeLost };

// The caption of a cue: "start tune", "step", "grab", "bonus", "life lost".
const char* CueName(Cue cue);

// Put between the device and the real sound backend. Every cue is captioned each time the game plays it,
// whether or not the clip could sound, except the beep: the ghosts' step (every 710 ms) and the power beat
// (every 250 ms, the same clip on the same channel, so also "step") are captioned at most once in kStepHold.
class CaptionedSound final : public SoundBackend {
 public:
  static constexpr int kStepHold = 2000;  // ms
  static constexpr int kMaxChannels = 8;

  // Milliseconds on a clock that never goes back.
  using Clock = std::int64_t (*)(void* context);
  using Listener = void (*)(void* context, Cue cue);

  CaptionedSound(SoundBackend& inner, Clock clock, void* clock_context)
      : inner_(inner), clock_(clock), clock_context_(clock_context) {}

  // Where captions go; none until set, and none again with a null listener.
  void SetListener(Listener listener, void* context) {
    listener_ = listener;
    listener_context_ = context;
  }

  SoundChannel* CreateChannel(const char* name) override;

 private:
  class Channel final : public SoundChannel {
   public:
    const char* Name() const override { return inner_->Name(); }
    void SetFileName(const char* path) override { inner_->SetFileName(path); }
    const char* FileName() const override { return inner_->FileName(); }
    bool Open() override { return inner_->Open(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    bool Play() override;
    bool Stop() override { return inner_->Stop(); }
    const char* ErrorText() const override { return inner_->ErrorText(); }

   private:
    friend class CaptionedSound;
    CaptionedSound* owner_ = nullptr;
    SoundChannel* inner_ = nullptr;
  };

  void Played(const Channel& channel);

  SoundBackend& inner_;
  Clock clock_;
  void* clock_context_;
  Listener listener_ = nullptr;
  void* listener_context_ = nullptr;
  Channel channels_[kMaxChannels];
  int count_ = 0;
  std::int64_t last_step_ = 0;
  bool step_shown_ = false;
};

}  // namespace chompo
